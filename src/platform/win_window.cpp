/*
 * Keeps the process's windows and classes in maps guarded by g_window_lock, backs each top-level
 * window with a hidden SDL host window, and implements the window, placement, activation and focus
 * calls over them. Creation registers the window, makes and publishes its host, then sends
 * WM_NCCREATE and WM_CREATE. Destruction runs the children first and ends in forget_window, which
 * drops the window from the map, its class count, activation, focus, timers, the ui layer and its
 * host. A window's rect is its outer rectangle in screen coordinates, or in the parent's client
 * coordinates for a child. push_placement_to_host carries that rect to the host, and
 * report_placement tells the program through WM_MOVE and WM_SIZE, each only on a change. Handles
 * of other processes are served through ipc_request, and calls on another thread's window run on
 * that thread through window_run_on_owner.
 */
#include "platform/impl/mbcs.h"
#include "platform/impl/sjis.h"
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/impl/window_seams.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_kernel.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unistd.h>

// Guards the maps and the Window fields written under it. It is a plain std::mutex, so code
// holding it must not call window_find or anything else that takes it.
std::mutex g_window_lock;

namespace {

std::map<std::string, std::shared_ptr<WindowClass>> g_classes; // by folded name; g_window_lock
// Atoms count up from here, one per registration, and are not handed out again after a class is
// unregistered.
ATOM g_next_class_atom = 0xC000;
std::map<HWND, std::shared_ptr<Window>> g_windows; // g_window_lock
HWND g_active = nullptr;                           // g_window_lock
// Starts at 1 and only grows. The 28-bit mask in new_handle makes it wrap after 2^28 windows.
std::atomic<std::uint32_t> g_next_serial{1};
// Focus is per thread: each thread sees only the focus it set itself or got through activation on
// that thread.
thread_local HWND t_focus = nullptr;

std::mutex g_attach_lock;
// Attached thread pairs are only recorded here, as ordered pairs.
std::set<std::pair<DWORD, DWORD>> g_attached_input;

// Matches no real placement, so the first report_placement after creation always sends both
// WM_MOVE and WM_SIZE.
constexpr POINT k_not_reported{INT_MIN, INT_MIN};
// An iconic window reports this client origin, and a window rect of this width and height,
// whatever its rect holds.
constexpr LONG k_iconic_position = -32000;
constexpr LONG k_iconic_width = 160;
constexpr LONG k_iconic_height = 28;

// Handles carry the process number, so a handle passed between processes means the same
// window everywhere and the transport knows where to deliver.
HWND new_handle()
{
    // Process 1234 and serial 5 give 1234 << 32 | 5 << 4 = 0x4D200000050. The low four bits stay
    // zero, and window_handle_process reads the process number back from the upper 32 bits.
    auto serial = static_cast<std::uintptr_t>(g_next_serial++ & 0x0FFFFFFF);
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(getpid()) << 32 | serial << 4);
}

std::shared_ptr<WindowClass> find_class_locked(const char* name)
{
    if (!name) return nullptr;
    // A class given as an atom is found by scanning every class; a name is found by its
    // case-folded key.
    if (IS_INTRESOURCE(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        for (auto& [key, window_class] : g_classes)
            if (window_class->atom == atom) return window_class;
        return nullptr;
    }
    auto found = g_classes.find(mbcs_fold_case(name));
    return found == g_classes.end() ? nullptr : found->second;
}

bool same_name(std::string_view a, std::string_view b)
{
    return mbcs_fold_case(a) == mbcs_fold_case(b);
}

bool is_top_level(const Window& window)
{
    // A window with a parent but without WS_CHILD still counts as top-level.
    return !(window.style & WS_CHILD);
}

RECT frame_of(DWORD style, bool menu)
{
    int frame = 0;
    // Only the strongest frame style counts (thick, then dialog, then border), and all four sides
    // get the same inset.
    if (style & WS_THICKFRAME)
        frame = METRIC_SIZE_FRAME;
    else if (style & WS_DLGFRAME)
        frame = METRIC_FIXED_FRAME;
    else if (style & WS_BORDER)
        frame = METRIC_BORDER;
    RECT insets{frame, frame, frame, frame};
    // Both bits of WS_CAPTION must be set. The menu bar counts only when the caller says there is
    // one, which frame_of(Window) never does.
    if ((style & WS_CAPTION) == WS_CAPTION) insets.top += METRIC_CAPTION;
    if (menu) insets.top += METRIC_MENU;
    return insets;
}

RECT frame_of(const Window& window)
{
    return frame_of(window.style, false);
}

bool same_point(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// What WM_MOVE reports: the client origin in screen coordinates, or in the parent's client
// coordinates for a child window.
POINT move_origin(const Window& window)
{
    // Iconic and top-level windows report screen coordinates. Only a child reports its client
    // origin inside the parent's client area.
    if (window.iconic || !window.parent) return window_client_origin(window);
    RECT frame = frame_of(window);
    return {window.rect.left + frame.left, window.rect.top + frame.top};
}

// Sends WM_MOVE and WM_SIZE for whatever changed since they were last sent.
void report_placement(const std::shared_ptr<Window>& window)
{
    POINT origin = move_origin(*window);
    POINT size = window_client_size(*window);
    // Compared with what was sent last, so a repeated call sends nothing when nothing changed.
    bool moved = !same_point(origin, window->reported_origin);
    bool sized = !same_point(size, window->reported_size);
    // Stored before sending, so a handler that moves the window again is compared against these
    // values and does not get them again.
    window->reported_origin = origin;
    window->reported_size = size;
    if (moved) SendMessageA(window->hwnd, WM_MOVE, 0, point_lparam(origin));
    if (sized) {
        WPARAM kind = window->iconic ? SIZE_MINIMIZED : window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageA(window->hwnd, WM_SIZE, kind, point_lparam(size));
        // A resize asks for a full repaint with erase, except while iconic.
        window->needs_paint = window->needs_erase = !window->iconic;
    }
}

void push_placement_to_host(const Window& window)
{
    // An iconic window leaves its host where the window manager put it.
    if (!window.sdl || window.iconic) return;
    POINT origin = window_client_origin(window);
    POINT size = window_client_size(window);
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window.sdl, &x, &y);
    SDL_GetWindowSize(window.sdl, &width, &height);
    // Repeating a placement would make a window manager place the window anew.
    if (x != origin.x || y != origin.y) SDL_SetWindowPosition(window.sdl, origin.x, origin.y);
    // The host never gets a zero size: a 0 by 0 client becomes 1 by 1. The comparison uses the
    // same clamp, so the size is not sent again, and ui_shape_host runs only after a real size
    // change.
    if (width != std::max<LONG>(size.x, 1) || height != std::max<LONG>(size.y, 1)) {
        SDL_SetWindowSize(window.sdl, std::max<LONG>(size.x, 1), std::max<LONG>(size.y, 1));
        ui_shape_host(window.hwnd);
    }
}

void push_style_to_host(const Window& window)
{
    if (!window.sdl) return;
    // Bordered when any frame style is set, the same rule make_host uses for
    // SDL_WINDOW_BORDERLESS.
    bool framed = window.style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME);
    SDL_SetWindowBordered(window.sdl, framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window.sdl, (window.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(window.sdl, (window.ex_style & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

void set_rect(const std::shared_ptr<Window>& window, const RECT& rect)
{
    std::lock_guard lock(g_window_lock);
    window->rect = rect;
}

// A screen filling placement whose client area starts below the caption.
RECT maximized_rect(const Window& window)
{
    RECT frame = frame_of(window);
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    // With side frame F and caption C, frame.top is F + C and the rect becomes (-F, -F, width + F,
    // height + F). The side frames fall off the screen and the client area starts at (0, C).
    int caption = frame.top - frame.left;
    return {-frame.left, caption - frame.top, width + frame.right, height + frame.bottom};
}

// Asks for activation: granted at once without a window manager, else requested of it.
void request_activation(const std::shared_ptr<Window>& window)
{
    // Child windows are never activated themselves.
    if (!is_top_level(*window)) return;
    // Without a window manager, g_active changes at once. With one, SDL_RaiseWindow only asks, and
    // nothing is changed here.
    if (!video_has_window_manager())
        window_activate(window);
    else if (window->sdl)
        SDL_RaiseWindow(window->sdl);
}

// A window manager that frames a window as it maps it puts the frame, not the client area, at the
// origin the window was created with. Once the host has heard of the frame (its next pump), the
// client area goes back to the window's origin, the point the program placed and will store; the
// host's report of the framed place, still on its way, is then no move of the window.
void show_host(Window& window)
{
    SDL_ShowWindow(window.sdl);
    // Runs only when the program chose the origin, and only on the video thread, the one place
    // here that pumps SDL events.
    if (!window.own_origin || !video_thread_is_current()) return;
    SDL_PumpEvents();
    int x = 0, y = 0;
    SDL_GetWindowPosition(window.sdl, &x, &y);
    POINT origin = window_client_origin(window);
    if (x == origin.x && y == origin.y) return;
    window.framed_at = POINT{x, y};
    SDL_SetWindowPosition(window.sdl, origin.x, origin.y);
}

void set_visible(const std::shared_ptr<Window>& window, bool visible)
{
    // When the state already matches, nothing happens, not even WM_SHOWWINDOW.
    if (bool(window->style & WS_VISIBLE) == visible) return;
    // Hiding the active window first deactivates the whole program.
    if (!visible && window_is_active(window->hwnd)) window_deactivate_app();
    // Sent before the style changes, so the handler still sees the old visibility.
    SendMessageA(window->hwnd, WM_SHOWWINDOW, visible, 0);
    {
        std::lock_guard lock(g_window_lock);
        window->style = visible ? window->style | WS_VISIBLE : window->style & ~WS_VISIBLE;
    }
    // Showing goes through show_host, so the program's origin survives a window manager that
    // frames the window.
    if (window->sdl) visible ? show_host(*window) : SDL_HideWindow(window->sdl);
    if (visible) window->needs_paint = window->needs_erase = true;
}

void minimize(const std::shared_ptr<Window>& window)
{
    // A window that is already iconic gets no messages at all.
    if (window->iconic) return;
    if (window_is_active(window->hwnd)) window_deactivate_app();
    {
        std::lock_guard lock(g_window_lock);
        window->iconic = true;
        // WS_MINIMIZE and WS_MAXIMIZE are never left set together. rect is left alone, so restore
        // finds it unchanged.
        window->style = (window->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    }
    if (window->sdl) SDL_MinimizeWindow(window->sdl);
    report_placement(window);
}

void maximize(const std::shared_ptr<Window>& window)
{
    // A maximized window is maximized again only when it is also iconic, which brings it back up
    // maximized.
    if (window->maximized && !window->iconic) return;
    RECT screen = maximized_rect(*window);
    {
        std::lock_guard lock(g_window_lock);
        // Only a normal placement is saved. Maximizing an iconic window that was maximized keeps
        // the earlier restore_rect.
        if (!window->maximized) window->restore_rect = window->rect;
        window->iconic = false;
        window->maximized = true;
        window->style = (window->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        window->rect = screen;
    }
    if (window->sdl) SDL_MaximizeWindow(window->sdl);
    report_placement(window);
}

void restore(const std::shared_ptr<Window>& window)
{
    // The iconic case is checked first. Restoring a minimized window that was maximized leaves the
    // maximized flag set, and a second restore is needed to return to restore_rect.
    if (window->iconic) {
        {
            std::lock_guard lock(g_window_lock);
            window->iconic = false;
            window->style &= ~WS_MINIMIZE;
        }
        if (window->sdl) SDL_RestoreWindow(window->sdl);
    } else if (window->maximized) {
        {
            std::lock_guard lock(g_window_lock);
            window->maximized = false;
            window->style &= ~WS_MAXIMIZE;
            window->rect = window->restore_rect;
        }
        if (window->sdl) SDL_RestoreWindow(window->sdl);
        // Only this branch pushes the placement to the host, because only here does rect change
        // back to restore_rect.
        push_placement_to_host(*window);
    }
    report_placement(window);
}

BOOL show_local(const std::shared_ptr<Window>& window, int command)
{
    // Returns whether the window was visible before. An unknown command changes nothing and fails.
    BOOL was_visible = (window->style & WS_VISIBLE) ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        set_visible(window, false);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        set_visible(window, true);
        // None of the minimizing commands activates the window.
        minimize(window);
        break;
    case SW_MAXIMIZE:
        set_visible(window, true);
        maximize(window);
        request_activation(window);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        set_visible(window, true);
        restore(window);
        request_activation(window);
        break;
    case SW_SHOWNOACTIVATE:
        set_visible(window, true);
        restore(window);
        break;
    case SW_SHOW:
        set_visible(window, true);
        // SW_SHOW activates only a window that is not minimized.
        if (!window->iconic) request_activation(window);
        break;
    case SW_SHOWNA:
        set_visible(window, true);
        break;
    default:
        return win_fail(ERROR_INVALID_PARAMETER);
    }
    return was_visible;
}

std::shared_ptr<Window> top_level_of(std::shared_ptr<Window> window)
{
    // Stops at the first parent missing from this process's map and returns the highest window
    // reached.
    while (window->parent) {
        auto parent = window_find(window->parent);
        if (!parent) break;
        window = parent;
    }
    return window;
}

std::shared_ptr<Window> own_window(HWND handle)
{
    auto window = window_find(handle);
    if (!window)
        SetLastError(window_is_local_handle(handle) || !handle ? ERROR_INVALID_WINDOW_HANDLE
                                                               : ERROR_ACCESS_DENIED);
    return window;
}

void note_transport_failure(const char* class_name)
{
    // Printed at most once per process, however many classes fail, with errno as it stands after
    // ipc_publish.
    static std::atomic<bool> noted{false};
    if (noted.exchange(true)) return;
    std::fprintf(stderr, "window class \"%s\" cannot be reached by other programs: %s\n", class_name,
                 std::strerror(errno));
}

// A hidden host window for the window at (x, y); a shaped one is null where the video driver has
// no shaped windows.
SDL_Window* make_host(const Window& window, int x, int y, bool shaped)
{
    POINT size = window_client_size(window);
    // Created hidden, and with OpenGL when the video layer has it. The frame, resize and topmost
    // flags follow the same rules as push_style_to_host.
    Uint32 flags = SDL_WINDOW_HIDDEN | (video_has_gl() ? SDL_WINDOW_OPENGL : 0);
    if (!(window.style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME))) flags |= SDL_WINDOW_BORDERLESS;
    if (window.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if (window.ex_style & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    std::string title = sjis_to_utf8(window.title);
    int width = std::max<LONG>(size.x, 1);
    int height = std::max<LONG>(size.y, 1);
    SDL_Window* host = shaped ? ui_create_shaped_host(title.c_str(), x, y, width, height, flags)
                              : SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!host) return nullptr;
    int icon_width = 0, icon_height = 0;
    const std::uint32_t* argb = nullptr;
    // The class icon, when icon_pixels yields its pixels, is wrapped in a surface without a copy,
    // and that surface is freed right after SDL_SetWindowIcon.
    if (icon_pixels(window.window_class->info.hIcon, icon_width, icon_height, argb)) {
        SDL_Surface* icon =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), icon_width, icon_height, 32,
                                               icon_width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (icon) {
            SDL_SetWindowIcon(host, icon);
            SDL_FreeSurface(icon);
        }
    }
    return host;
}

void set_host(const std::shared_ptr<Window>& window, SDL_Window* host)
{
    std::lock_guard lock(g_window_lock);
    window->sdl = host;
    window->sdl_id = host ? SDL_GetWindowID(host) : 0;
}

bool create_host_window(const std::shared_ptr<Window>& window, bool default_position)
{
    if (!video_start()) return false;
    // own_origin tells show_host whether there is a program-chosen origin to keep.
    window->own_origin = !default_position;
    POINT origin = window_client_origin(*window);
    int x = default_position ? SDL_WINDOWPOS_UNDEFINED : origin.x;
    int y = default_position ? SDL_WINDOWPOS_UNDEFINED : origin.y;
    // A layered window first tries a shaped host and falls back to a plain one where the driver
    // has no shaped windows.
    SDL_Window* shaped = (window->ex_style & WS_EX_LAYERED) ? make_host(*window, x, y, true) : nullptr;
    set_host(window, shaped ? shaped : make_host(*window, x, y, false));
    if (!window->sdl) {
        std::fprintf(stderr, "window cannot be created: %s\n", SDL_GetError());
        return false;
    }
    // With CW_USEDEFAULT the host picks the place. The rect is moved so its client origin lands
    // there and keeps its size: a host at (100, 80) with side frame F and top inset T gives a left
    // of 100 - F and a top of 80 - T.
    if (default_position) {
        SDL_GetWindowPosition(window->sdl, &x, &y);
        RECT frame = frame_of(*window);
        LONG width_now = window->rect.right - window->rect.left;
        LONG height_now = window->rect.bottom - window->rect.top;
        set_rect(window,
                 {x - frame.left, y - frame.top, x - frame.left + width_now, y - frame.top + height_now});
    }
    return true;
}

// Removes a window that never finished its creation or has finished its destruction.
void forget_window(const std::shared_ptr<Window>& window)
{
    // Only top-level windows were published to other processes.
    if (is_top_level(*window)) ipc_unpublish(window->hwnd);
    {
        std::lock_guard lock(g_window_lock);
        g_windows.erase(window->hwnd);
        // Counted down so UnregisterClassA can succeed once the class's last window is gone.
        --window->window_class->window_count;
        if (g_active == window->hwnd) g_active = nullptr;
    }
    if (t_focus == window->hwnd) t_focus = nullptr;
    timer_forget_window(window->hwnd);
    ui_forget_window(window->hwnd, window->sdl);
    // The host is destroyed last, after ui_forget_window has been given it.
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    window->sdl = nullptr;
}

} // namespace

// ---- Shared with the other sources of the window layer --------------------------------------

DWORD window_handle_process(HWND window)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(window) >> 32);
}

bool window_is_local_handle(HWND window)
{
    return window && window_handle_process(window) == static_cast<DWORD>(getpid());
}

std::shared_ptr<Window> window_find(HWND window)
{
    std::lock_guard lock(g_window_lock);
    auto found = g_windows.find(window);
    return found == g_windows.end() ? nullptr : found->second;
}

std::shared_ptr<Window> window_from_sdl(std::uint32_t sdl_id)
{
    std::lock_guard lock(g_window_lock);
    for (auto& [handle, window] : g_windows)
        if (window->sdl && window->sdl_id == sdl_id) return window;
    return nullptr;
}

std::vector<std::shared_ptr<Window>> window_top_levels()
{
    std::lock_guard lock(g_window_lock);
    std::vector<std::shared_ptr<Window>> windows;
    // In handle order, which is creation order within this process until the serial wraps.
    for (auto& [handle, window] : g_windows)
        if (is_top_level(*window)) windows.push_back(window);
    return windows;
}

std::vector<HWND> window_children(HWND parent)
{
    std::lock_guard lock(g_window_lock);
    std::vector<HWND> children;
    for (auto& [handle, window] : g_windows)
        if (window->parent == parent) children.push_back(handle);
    return children;
}

namespace {

// Whether the window and every window above it are visible (g_window_lock held): a window under a
// hidden one is not painted, its update waits until it is shown.
bool shown_locked(const Window& window)
{
    // Walks up through the parents present in the map. A parent missing from it ends the walk as
    // if it were visible.
    for (const Window* at = &window; at;) {
        if (!(at->style & WS_VISIBLE)) return false;
        auto parent = at->parent ? g_windows.find(at->parent) : g_windows.end();
        at = parent == g_windows.end() ? nullptr : parent->second.get();
    }
    return true;
}

} // namespace

HWND window_top_level_of(HWND handle)
{
    auto window = window_find(handle);
    return window ? top_level_of(window)->hwnd : nullptr;
}

HWND window_needing_paint(DWORD thread_id, HWND filter)
{
    std::lock_guard lock(g_window_lock);
    // Returns the first match in handle order. A null filter accepts any window of the thread.
    for (auto& [handle, window] : g_windows)
        if (window->thread_id == thread_id && window->needs_paint && shown_locked(*window) &&
            (!filter || filter == handle))
            return handle;
    return nullptr;
}

HWND window_active()
{
    std::lock_guard lock(g_window_lock);
    return g_active;
}

bool window_is_active(HWND window)
{
    // A null handle is never active, even when no window is.
    return window && window_active() == window;
}

POINT window_client_origin(const Window& window)
{
    // Children of an iconic window are placed relative to this fixed iconic origin.
    if (window.iconic) return {k_iconic_position, k_iconic_position};
    RECT frame = frame_of(window);
    POINT origin{window.rect.left + frame.left, window.rect.top + frame.top};
    // Adds each parent's client origin in turn. It takes g_window_lock through window_find, so it
    // must be called without holding it.
    if (window.parent) {
        if (auto parent = window_find(window.parent)) {
            POINT parent_origin = window_client_origin(*parent);
            origin.x += parent_origin.x;
            origin.y += parent_origin.y;
        }
    }
    return origin;
}

POINT window_client_size(const Window& window)
{
    if (window.iconic) return {0, 0};
    RECT frame = frame_of(window);
    // Never negative: a rect smaller than its frame gives a client size of 0.
    return {std::max<LONG>(0, window.rect.right - window.rect.left - frame.left - frame.right),
            std::max<LONG>(0, window.rect.bottom - window.rect.top - frame.top - frame.bottom)};
}

void window_placed_by_host(const std::shared_ptr<Window>& window, POINT origin, POINT size)
{
    // The host's reports are ignored while the window is iconic, so rect keeps the last normal
    // placement.
    if (window->iconic) return;
    RECT frame = frame_of(*window);
    // Turns the reported client area back into the outer rect by adding the frame on each side.
    set_rect(window, {origin.x - frame.left, origin.y - frame.top, origin.x + size.x + frame.right,
                      origin.y + size.y + frame.bottom});
    report_placement(window);
}

void window_activate(const std::shared_ptr<Window>& window)
{
    HWND previous = nullptr;
    {
        std::lock_guard lock(g_window_lock);
        // A window that is already active or is being destroyed gets no messages.
        if (g_active == window->hwnd || window->destroying) return;
        previous = g_active;
        g_active = window->hwnd;
    }
    // Switching within the program tells only the previous window. Activating from no active
    // window tells every top-level window that the program became active. WM_ACTIVATE with
    // WA_ACTIVE then goes to the new window, carrying the previous one or null.
    if (previous)
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window->hwnd));
    else
        for (auto& top : window_top_levels())
            SendMessageA(top->hwnd, WM_ACTIVATEAPP, TRUE, 0);
    SendMessageA(window->hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    // Focus moves to the window only when this is the window's own thread, since t_focus is per
    // thread.
    if (window->thread_id == GetCurrentThreadId()) t_focus = window->hwnd;
    events_update_text_input();
}

void window_deactivate_app()
{
    HWND previous = nullptr;
    {
        std::lock_guard lock(g_window_lock);
        previous = g_active;
        g_active = nullptr;
    }
    if (!previous) return;
    // Keys still held are released before the program loses activation.
    events_release_keys();
    SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, 0);
    for (auto& top : window_top_levels())
        SendMessageA(top->hwnd, WM_ACTIVATEAPP, FALSE, 0);
    // Clears only the calling thread's focus.
    t_focus = nullptr;
}

void window_fill_reply(const Window& window, IpcReply& reply)
{
    std::lock_guard lock(g_window_lock);
    reply.ok = 1;
    reply.process = static_cast<std::uint32_t>(getpid());
    reply.thread = window.thread_id;
    reply.style = window.style;
    reply.state = ((window.style & WS_VISIBLE) ? IPC_STATE_VISIBLE : 0) |
                  (window.iconic ? IPC_STATE_ICONIC : 0) | (g_active == window.hwnd ? IPC_STATE_ACTIVE : 0);
    // snprintf with %s cuts names longer than the reply's fields and always terminates them.
    std::snprintf(reply.class_name, sizeof reply.class_name, "%s", window.window_class->name.c_str());
    std::snprintf(reply.title, sizeof reply.title, "%s", window.title.c_str());
}

SDL_Window* window_sdl(HWND handle)
{
    auto window = window_find(handle);
    return window ? window->sdl : nullptr;
}

bool window_remake_host_shaped(const std::shared_ptr<Window>& window)
{
    if (!window->sdl || !is_top_level(*window)) return false;
    POINT origin = window_client_origin(*window);
    // The shaped host is made at the client origin. If it cannot be made, the old host stays in
    // place.
    SDL_Window* shaped = make_host(*window, origin.x, origin.y, true);
    if (!shaped) return false;
    SDL_Window* old = window->sdl;
    // Swapped in before the old host is destroyed, so lookups by SDL id find the new one. The hit
    // tests are asked again for it, and it is shown only when the window is visible and not
    // iconic.
    set_host(window, shaped);
    window_ask_hit_tests(*window);
    if ((window->style & WS_VISIBLE) && !window->iconic) SDL_ShowWindow(shaped);
    SDL_DestroyWindow(old);
    window->needs_paint = window->needs_erase = true;
    return true;
}

LRESULT window_run_on_owner(const Window& window, std::function<LRESULT()> fn)
{
    // Runs inline on the owner thread; from any other thread it goes through
    // message_call_on_thread to the owner's thread.
    if (window.thread_id == GetCurrentThreadId()) return fn();
    return message_call_on_thread(window.thread_id, std::move(fn));
}

// ---- Classes --------------------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* window_class)
{
    // The class name must be a real string; a name given as an atom is refused.
    if (!window_class || window_class->cbSize != sizeof(WNDCLASSEXA) || !window_class->lpfnWndProc ||
        !window_class->lpszClassName || IS_INTRESOURCE(window_class->lpszClassName))
        return win_fail(ERROR_INVALID_PARAMETER), 0;
    std::string name = window_class->lpszClassName;
    // Empty names and names longer than ATOM_NAME_MAX are refused.
    if (name.empty() || name.size() > ATOM_NAME_MAX) return win_fail(ERROR_INVALID_PARAMETER), 0;
    std::lock_guard lock(g_window_lock);
    std::string key = mbcs_fold_case(name);
    // Names compare after case folding, so "Main" and "MAIN" are the same class.
    if (g_classes.count(key)) return win_fail(ERROR_CLASS_ALREADY_EXISTS), 0;
    auto entry = std::make_shared<WindowClass>();
    entry->name = name;
    entry->info = *window_class;
    // The stored copy keeps no pointers into the caller's strings; the name lives in entry->name.
    entry->info.lpszClassName = nullptr;
    entry->info.lpszMenuName = nullptr;
    entry->atom = g_next_class_atom++;
    g_classes[key] = entry;
    return entry->atom;
}

BOOL UnregisterClassA(const char* class_name, HINSTANCE)
{
    std::lock_guard lock(g_window_lock);
    auto window_class = find_class_locked(class_name);
    if (!window_class) return win_fail(ERROR_CLASS_DOES_NOT_EXIST);
    if (window_class->window_count > 0) return win_fail(ERROR_CLASS_HAS_WINDOWS);
    // Erased by the folded stored name, which also works when the class was looked up by atom.
    g_classes.erase(mbcs_fold_case(window_class->name));
    return TRUE;
}

// ---- Windows --------------------------------------------------------------------------------

HWND CreateWindowExA(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    ui_register_classes();
    auto window = std::make_shared<Window>();
    {
        std::lock_guard lock(g_window_lock);
        window->window_class = find_class_locked(class_name);
        if (!window->window_class) return win_fail(ERROR_CANNOT_FIND_WND_CLASS), nullptr;
        // A parent must be a window of this process.
        if (parent && !g_windows.count(parent)) return win_fail(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    }
    if ((style & WS_CHILD) && !parent) return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    bool child = style & WS_CHILD;
    bool default_position = x == CW_USEDEFAULT;
    if (width == CW_USEDEFAULT) {
        // A CW_USEDEFAULT width sets the height too. A top-level window gets three quarters of the
        // screen each way (1920 by 1080 gives 1440 by 810), and a child gets 0 by 0.
        width = child ? 0 : GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
        height = child ? 0 : GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }
    // The origin stays 0,0 until create_host_window takes the place the host chose.
    if (default_position) x = y = 0;
    message_ensure_queue();
    window->hwnd = new_handle();
    window->proc = window->window_class->info.lpfnWndProc;
    window->thread_id = GetCurrentThreadId();
    window->parent = parent;
    window->title = title ? title : "";
    // WS_VISIBLE is applied after creation through show_local. WS_MINIMIZE and WS_MAXIMIZE given
    // here are dropped.
    window->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    window->ex_style = ex_style;
    window->rect = {x, y, x + width, y + height};
    window->reported_origin = window->reported_size = k_not_reported;
    // The handle doubles as the window's input context, so text input starts enabled.
    window->input_context = reinterpret_cast<HIMC>(window->hwnd);
    // For a child, the menu argument is its control id.
    if (child) window->control_id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menu));
    {
        std::lock_guard lock(g_window_lock);
        // Entered in the map before any message, so the window procedure can already use the
        // handle during WM_NCCREATE.
        g_windows[window->hwnd] = window;
        ++window->window_class->window_count;
    }
    if (!child) {
        // A failed host is reported as ERROR_NOT_ENOUGH_MEMORY, and the window is dropped before
        // any message was sent.
        if (!create_host_window(window, default_position)) {
            forget_window(window);
            return win_fail(ERROR_NOT_ENOUGH_MEMORY), nullptr;
        }
        window_ask_hit_tests(*window);
        // A failure to publish only prints a note; the window still works inside this process.
        if (!ipc_publish(window->hwnd, window->window_class->name))
            note_transport_failure(window->window_class->name.c_str());
    }

    // Fields in CREATESTRUCTA order: height before width, y before x.
    CREATESTRUCTA create{param, instance,   menu,    parent, height, width, y, x, static_cast<LONG>(style),
                         title, class_name, ex_style};
    auto create_param = reinterpret_cast<LPARAM>(&create);
    // If WM_NCCREATE returns 0, the window gets only WM_NCDESTROY, never WM_DESTROY, and is
    // forgotten.
    if (!SendMessageA(window->hwnd, WM_NCCREATE, 0, create_param)) {
        SendMessageA(window->hwnd, WM_NCDESTROY, 0, 0);
        forget_window(window);
        return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    }
    // If WM_CREATE returns -1, the window is destroyed fully, children included.
    if (SendMessageA(window->hwnd, WM_CREATE, 0, create_param) == -1) {
        DestroyWindow(window->hwnd);
        return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    }
    // The first report always sends WM_MOVE and WM_SIZE, since nothing has been reported yet.
    report_placement(window);
    if (style & WS_VISIBLE) show_local(window, SW_SHOW);
    return window->hwnd;
}

BOOL DestroyWindow(HWND handle)
{
    auto window = own_window(handle);
    if (!window) return FALSE;
    // Only the owning thread may destroy a window.
    if (window->thread_id != GetCurrentThreadId()) return win_fail(ERROR_ACCESS_DENIED);
    {
        std::lock_guard lock(g_window_lock);
        // A second call during destruction, such as from a WM_DESTROY handler, returns TRUE
        // without repeating anything.
        if (window->destroying) return TRUE;
        window->destroying = true;
    }
    if (window_is_active(handle)) window_deactivate_app();
    // Hidden directly, without WM_SHOWWINDOW.
    if (window->style & WS_VISIBLE) {
        {
            std::lock_guard lock(g_window_lock);
            window->style &= ~WS_VISIBLE;
        }
        if (window->sdl) SDL_HideWindow(window->sdl);
    }
    std::vector<HWND> children;
    {
        std::lock_guard lock(g_window_lock);
        for (auto& [child, entry] : g_windows)
            if (entry->parent == handle) children.push_back(child);
    }
    // The children, taken as a snapshot, are destroyed recursively before the window itself
    // receives WM_DESTROY.
    for (HWND child : children)
        DestroyWindow(child);
    SendMessageA(handle, WM_DESTROY, 0, 0);
    SendMessageA(handle, WM_NCDESTROY, 0, 0);
    forget_window(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    if (!window) return FALSE;
    // A local handle is looked up directly; any other goes to its process.
    if (window_is_local_handle(window)) return window_find(window) ? TRUE : FALSE;
    auto reply = ipc_request(window, IpcKind::query);
    return reply && reply->ok ? TRUE : FALSE;
}

HWND FindWindowA(const char* class_name, const char* title)
{
    auto windows = window_top_levels();
    // The newest local window comes first, then other processes' windows. Class and title both
    // compare case-folded, and a null for either matches anything.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Window& window = **it;
        if (window.destroying) continue;
        if (class_name && !same_name(class_name, window.window_class->name)) continue;
        if (title && !same_name(title, window.title)) continue;
        return window.hwnd;
    }
    for (HWND window : ipc_list_windows(class_name)) {
        auto reply = ipc_request(window, IpcKind::query);
        // The listed window is checked again against its reply, which carries its current class
        // and title.
        if (!reply || !reply->ok) continue;
        if (class_name && !same_name(class_name, reply->class_name)) continue;
        if (title && !same_name(title, reply->title)) continue;
        return window;
    }
    return nullptr;
}

BOOL ShowWindow(HWND handle, int command)
{
    if (handle && !window_is_local_handle(handle)) {
        auto reply = ipc_request(handle, IpcKind::show, 0, 0, 0, command);
        if (!reply || !reply->ok) return win_fail(ERROR_INVALID_WINDOW_HANDLE);
        return reply->result ? TRUE : FALSE;
    }
    auto window = own_window(handle);
    if (!window) return FALSE;
    // Runs on the owner thread, and the result is the previous visibility.
    return static_cast<BOOL>(
        window_run_on_owner(*window, [window, command] { return show_local(window, command); }));
}

BOOL IsIconic(HWND handle)
{
    if (handle && !window_is_local_handle(handle)) {
        auto reply = ipc_request(handle, IpcKind::query);
        // A foreign window that does not answer counts as not iconic.
        return reply && reply->ok && (reply->state & IPC_STATE_ICONIC) ? TRUE : FALSE;
    }
    auto window = own_window(handle);
    return window && window->iconic ? TRUE : FALSE;
}

// ---- Placement ------------------------------------------------------------------------------

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    if (!rect) return win_fail(ERROR_INVALID_PARAMETER);
    // Grows the client rect by the insets frame_of gives, with the menu bar when asked. For side
    // frame F and caption C, a client of (0, 0, 200, 100) becomes (-F, -F - C, 200 + F, 100 + F).
    RECT frame = frame_of(style, menu);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect)
{
    auto window = own_window(handle);
    if (!window) return FALSE;
    if (!rect) return win_fail(ERROR_INVALID_PARAMETER);
    // An iconic window reports the fixed icon-sized rect.
    if (window->iconic) {
        *rect = {k_iconic_position, k_iconic_position, k_iconic_position + k_iconic_width,
                 k_iconic_position + k_iconic_height};
        return TRUE;
    }
    RECT frame = frame_of(*window);
    POINT origin = window_client_origin(*window);
    LONG left = origin.x - frame.left;
    // The outer rect in screen coordinates: the client origin minus the frame, with the stored
    // size, so children report screen positions too.
    LONG top = origin.y - frame.top;
    *rect = {left, top, left + window->rect.right - window->rect.left,
             top + window->rect.bottom - window->rect.top};
    return TRUE;
}

BOOL GetClientRect(HWND handle, RECT* rect)
{
    auto window = own_window(handle);
    if (!window) return FALSE;
    if (!rect) return win_fail(ERROR_INVALID_PARAMETER);
    // The client rect starts at 0,0; an iconic window's is empty.
    POINT size = window_client_size(*window);
    *rect = {0, 0, size.x, size.y};
    return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point)
{
    auto window = own_window(handle);
    if (!window) return FALSE;
    if (!point) return win_fail(ERROR_INVALID_PARAMETER);
    POINT origin = window_client_origin(*window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

LONG GetWindowLongA(HWND handle, int index)
{
    auto window = own_window(handle);
    if (!window) return 0;
    std::lock_guard lock(g_window_lock);
    // Only the style and the extended style are kept; any other index fails.
    if (index == GWL_STYLE) return static_cast<LONG>(window->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(window->ex_style);
    return win_fail(ERROR_INVALID_INDEX), 0;
}

LONG SetWindowLongA(HWND handle, int index, LONG value)
{
    auto window = own_window(handle);
    if (!window) return 0;
    if (index != GWL_STYLE && index != GWL_EXSTYLE) return win_fail(ERROR_INVALID_INDEX), 0;
    return static_cast<LONG>(window_run_on_owner(*window, [window, index, value]() -> LRESULT {
        auto bits = static_cast<DWORD>(value);
        DWORD previous = index == GWL_STYLE ? window->style : window->ex_style;
        if (index == GWL_STYLE) {
            // Visibility in the new value goes through set_visible, with its WM_SHOWWINDOW. The
            // minimized and maximized bits always keep the window's current state.
            set_visible(window, bits & WS_VISIBLE);
            std::lock_guard lock(g_window_lock);
            window->style = (bits & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) |
                            (window->style & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE));
        } else {
            std::lock_guard lock(g_window_lock);
            window->ex_style = bits;
        }
        push_style_to_host(*window);
        push_placement_to_host(*window);
        report_placement(window);
        // Clears the last error so that a previous value of 0 can be told apart from a failure.
        SetLastError(ERROR_SUCCESS);
        return static_cast<LONG>(previous);
    }));
}

BOOL SetWindowPos(HWND handle, HWND insert_after, int x, int y, int width, int height, UINT flags)
{
    auto window = own_window(handle);
    if (!window) return FALSE;
    return static_cast<BOOL>(window_run_on_owner(*window, [=]() -> LRESULT {
        RECT rect = window->rect;
        // A move keeps the size, and a resize keeps the (possibly new) origin. For a child both
        // are in the parent's client coordinates.
        if (!(flags & SWP_NOMOVE)) rect = {x, y, x + rect.right - rect.left, y + rect.bottom - rect.top};
        if (!(flags & SWP_NOSIZE)) rect = {rect.left, rect.top, rect.left + width, rect.top + height};
        // Only HWND_TOPMOST and HWND_NOTOPMOST change anything; other z-order positions are
        // ignored.
        if (!(flags & SWP_NOZORDER) && (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST)) {
            std::lock_guard lock(g_window_lock);
            window->ex_style = insert_after == HWND_TOPMOST ? window->ex_style | WS_EX_TOPMOST
                                                            : window->ex_style & ~WS_EX_TOPMOST;
        }
        set_rect(window, rect);
        push_style_to_host(*window);
        push_placement_to_host(*window);
        report_placement(window);
        // Shown or hidden only after the placement is applied and reported.
        if (flags & SWP_SHOWWINDOW) set_visible(window, true);
        if (flags & SWP_HIDEWINDOW) set_visible(window, false);
        // Activation is asked only for a visible window that is not iconic, and request_activation
        // ignores children.
        if (!(flags & SWP_NOACTIVATE) && (window->style & WS_VISIBLE) && !window->iconic)
            request_activation(window);
        return TRUE;
    }));
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    // The repaint flag is ignored, and the z-order and activation stay as they are.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Activation, focus and foreground -------------------------------------------------------

HWND GetActiveWindow()
{
    auto window = window_find(window_active());
    // The active window counts only for the thread that owns it.
    return window && window->thread_id == GetCurrentThreadId() ? window->hwnd : nullptr;
}

HWND GetFocus()
{
    return t_focus;
}

HWND SetFocus(HWND handle)
{
    HWND previous = t_focus;
    // A null handle only clears the focus and sends nothing.
    if (!handle) {
        t_focus = nullptr;
        return previous;
    }
    auto window = own_window(handle);
    if (!window) return nullptr;
    if (window->thread_id != GetCurrentThreadId()) return win_fail(ERROR_ACCESS_DENIED), nullptr;
    auto top = top_level_of(window);
    // Focusing a control of an inactive top-level window first asks for that window's activation.
    if (!window_is_active(top->hwnd)) request_activation(top);
    t_focus = handle;
    return previous;
}

HWND GetForegroundWindow()
{
    // A window of this program comes first; otherwise the result is the first other program's
    // window that reports itself active.
    if (HWND active = window_active()) return active;
    for (HWND window : ipc_list_windows(nullptr)) {
        auto reply = ipc_request(window, IpcKind::query);
        if (reply && reply->ok && (reply->state & IPC_STATE_ACTIVE)) return window;
    }
    return nullptr;
}

BOOL SetForegroundWindow(HWND handle)
{
    if (handle && !window_is_local_handle(handle)) {
        auto reply = ipc_request(handle, IpcKind::activate);
        return reply && reply->ok ? TRUE : win_fail(ERROR_INVALID_WINDOW_HANDLE);
    }
    auto window = own_window(handle);
    if (!window) return FALSE;
    auto top = top_level_of(window);
    // Activation runs on the owner thread of the top-level window. The result is TRUE whether or
    // not activation was granted.
    window_run_on_owner(*top, [top] {
        request_activation(top);
        return 0;
    });
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* process)
{
    if (handle && !window_is_local_handle(handle)) {
        auto reply = ipc_request(handle, IpcKind::query);
        if (!reply || !reply->ok) return win_fail(ERROR_INVALID_WINDOW_HANDLE), 0;
        if (process) *process = reply->process;
        return reply->thread;
    }
    auto window = own_window(handle);
    if (!window) return 0;
    if (process) *process = static_cast<DWORD>(getpid());
    return window->thread_id;
}

BOOL AttachThreadInput(DWORD thread, DWORD to_thread, BOOL attach)
{
    // An id counts as existing when /proc has an entry of that number; 0 never does.
    auto exists = [](DWORD id) { return id && access(("/proc/" + std::to_string(id)).c_str(), F_OK) == 0; };
    if (thread == to_thread || !exists(thread) || !exists(to_thread))
        return win_fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(g_attach_lock);
    auto pair = std::make_pair(thread, to_thread);
    if (attach) {
        g_attached_input.insert(pair);
        return TRUE;
    }
    // Detaching needs the same ordered pair that was attached.
    return g_attached_input.erase(pair) ? TRUE : win_fail(ERROR_INVALID_PARAMETER);
}

// ---- The default window procedure -----------------------------------------------------------

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4: bit 29 of lparam is the Alt context flag. The close is posted, not sent.
        if (wparam == VK_F4 && (lparam & (1 << 29))) PostMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off, as on the platform.
        switch (wparam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(handle, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(handle, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(handle, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(handle, SW_RESTORE);
            break;
        }
        return 0;
    case WM_SETCURSOR: {
        auto window = window_find(handle);
        if (!window) return FALSE;
        // Outside the client area the cursor is the arrow. Inside it is the class cursor, or FALSE
        // is returned when the class has none.
        if (LOWORD(lparam) != HTCLIENT) {
            SetCursor(icon_arrow());
            return TRUE;
        }
        if (!window->window_class->info.hCursor) return FALSE;
        SetCursor(window->window_class->info.hCursor);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Pairs BeginPaint with EndPaint without drawing anything.
        if (BeginPaint(handle, &paint)) EndPaint(handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        auto window = window_find(handle);
        HBRUSH brush = window ? window->window_class->info.hbrBackground : nullptr;
        // Without a brush, or with a hollow one, nothing is erased and 0 is returned.
        if (!brush || brush_is_hollow(brush)) return 0;
        RECT client;
        GetClientRect(handle, &client);
        return FillRect(reinterpret_cast<HDC>(wparam), &client, brush) ? 1 : 0;
    }
    default:
        return window_default_more(handle, message, wparam, lparam);
    }
}

// ---- Input method ---------------------------------------------------------------------------

HIMC ImmAssociateContext(HWND handle, HIMC context)
{
    auto window = own_window(handle);
    if (!window) return nullptr;
    HIMC previous = window->input_context;
    // A null context turns text input off for this window while it is active, as
    // window_wants_text_input reads it.
    window->input_context = context;
    events_update_text_input();
    return previous;
}

bool window_wants_text_input()
{
    auto window = window_find(window_active());
    // Text input is wanted when no window is active or when the active one has a context.
    return !window || window->input_context;
}

// ---- Host state for tests -------------------------------------------------------------------

bool seam_host_window_state(HWND handle, HostWindowState& state)
{
    // Only windows with a host have a state; child windows return false.
    SDL_Window* host = window_sdl(handle);
    if (!host) return false;
    Uint32 flags = SDL_GetWindowFlags(host);
    state.opengl = flags & SDL_WINDOW_OPENGL;
    state.visible = flags & SDL_WINDOW_SHOWN;
    state.bordered = !(flags & SDL_WINDOW_BORDERLESS);
    state.shaped = SDL_IsShapedWindow(host);
    SDL_GetWindowPosition(host, &state.x, &state.y);
    SDL_GetWindowSize(host, &state.width, &state.height);
    return true;
}
