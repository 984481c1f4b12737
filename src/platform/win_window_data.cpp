// Window data, subclassing, properties, text, enabling, invalidation, coordinate mapping and the
// host's hit tests and drags.
#include "platform/impl/host_pointer.h"
#include "platform/impl/mbcs.h"
#include "platform/impl/sjis.h"
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/impl/window_seams.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_kernel.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Looks the handle up in the window table and, when it is not found, sets
// ERROR_INVALID_WINDOW_HANDLE before returning the empty pointer, so callers can just return their
// failure value.
std::shared_ptr<Window> live_window(HWND handle)
{
    auto window = window_find(handle);
    if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

// Linear search of the window's property list by exact string match, so callers must fold the name
// with mbcs_fold_case first; returns props.end() when absent.
auto find_prop(Window& window, const std::string& folded)
{
    return std::find_if(window.props.begin(), window.props.end(),
                        [&folded](const auto& prop) { return prop.first == folded; });
}

// Only raises the erase request, never lowers it, so a later InvalidateRect without erase keeps an
// earlier erase pending.
void mark_for_paint(Window& window, bool erase)
{
    std::lock_guard lock(g_window_lock);
    window.needs_paint = true;
    window.needs_erase = window.needs_erase || erase;
}

// Treats the client area as half-open in screen coordinates: with origin (100,50) and size
// (640,480), the point (739,529) is HTCLIENT and (740,529) is HTNOWHERE.
LRESULT hit_test(HWND handle, LPARAM lparam)
{
    auto window = window_find(handle);
    if (!window) return HTNOWHERE;
    POINT origin = window_client_origin(*window);
    POINT size = window_client_size(*window);
    // Casting each word to short keeps coordinates left of or above the screen origin negative
    // instead of near 65535.
    auto x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lparam)));
    auto y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lparam)));
    bool inside = x >= origin.x && y >= origin.y && x < origin.x + size.x && y < origin.y + size.y;
    return inside ? HTCLIENT : HTNOWHERE;
}

// The host asks when it takes the press from its queue, which can be after the button came up
// again. A window manager told to move the window then has no release left to see and moves it
// with the pointer until the next click, off where the procedure keeps it: a press released by
// then is a click, not a drag.
bool drags_at(const Window& window, int x, int y, bool left_held)
{
    // The host gives client coordinates but WM_NCHITTEST carries screen ones, so the origin is
    // added first; only a procedure answer of HTCAPTION makes a drag, and a point the shape check
    // rejects never reaches the procedure.
    if (!left_held || !ui_shape_holds(window.hwnd, {x, y})) return false;
    POINT screen = window_client_origin(window);
    screen.x += x;
    screen.y += y;
    return SendMessageA(window.hwnd, WM_NCHITTEST, 0, point_lparam(screen)) == HTCAPTION;
}

// Runs on the thread that reads SDL's events, while the host decides what a press means.
SDL_HitTestResult SDLCALL host_hit_test(SDL_Window* host, const SDL_Point* point, void*)
{
    auto window = window_from_sdl(SDL_GetWindowID(host));
    // A window being torn down is never offered as draggable.
    if (!window || window->destroying) return SDL_HITTEST_NORMAL;
    return drags_at(*window, point->x, point->y, host_left_button_held(host)) ? SDL_HITTEST_DRAGGABLE
                                                                              : SDL_HITTEST_NORMAL;
}

} // namespace

// ---- Shared with the other sources of the window layer --------------------------------------

LRESULT window_default_more(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Handles the text and hit-test messages for the default procedure; every other message,
    // including WM_NCLBUTTONDOWN, just returns 0.
    switch (message) {
    case WM_SETTEXT: {
        auto window = window_find(handle);
        if (!window) return FALSE;
        // A null text pointer sets an empty title rather than failing.
        std::string text = lparam ? reinterpret_cast<const char*>(lparam) : "";
        {
            std::lock_guard lock(g_window_lock);
            window->title = text;
        }
        // The title is stored as given and converted with sjis_to_utf8 only when handed to SDL.
        if (window->sdl) SDL_SetWindowTitle(window->sdl, sjis_to_utf8(text).c_str());
        return TRUE;
    }
    case WM_GETTEXT: {
        auto window = window_find(handle);
        if (!window) return 0;
        std::lock_guard lock(g_window_lock);
        // wparam is the caller's buffer size, so the title is truncated to wparam minus one bytes
        // plus a terminator.
        return window_copy_text(window->title, reinterpret_cast<char*>(lparam), static_cast<int>(wparam));
    }
    case WM_GETTEXTLENGTH: {
        auto window = window_find(handle);
        if (!window) return 0;
        std::lock_guard lock(g_window_lock);
        // Reports the stored length in bytes, not characters.
        return static_cast<LRESULT>(window->title.size());
    }
    case WM_NCHITTEST:
        return hit_test(handle, lparam);
    case WM_NCLBUTTONDOWN:
        return 0;
    default:
        return 0;
    }
}

void window_moving_by_host(const std::shared_ptr<Window>& window, POINT origin)
{
    // framed_at is cleared whatever happens, so at most one host report matching the position it
    // holds is skipped as an echo of this layer's own move.
    std::optional<POINT> framed = std::exchange(window->framed_at, std::nullopt);
    if (framed && framed->x == origin.x && framed->y == origin.y) return;
    RECT placed{};
    POINT before = window_client_origin(*window);
    GetWindowRect(window->hwnd, &placed);
    // Shifts the whole window rectangle by the client-origin change: before (100,100) and origin
    // (130,90) give dx 30, dy -10.
    LONG dx = origin.x - before.x;
    LONG dy = origin.y - before.y;
    RECT moving{placed.left + dx, placed.top + dy, placed.right + dx, placed.bottom + dy};
    RECT asked = moving;
    // The procedure may rewrite the rectangle during WM_MOVING; whatever it moved left or top is
    // added back onto origin.
    SendMessageA(window->hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&moving));
    // The procedure may have destroyed the window while handling WM_MOVING, so nothing more is
    // touched then.
    if (!window_find(window->hwnd)) return;
    origin.x += moving.left - asked.left;
    origin.y += moving.top - asked.top;
    window_placed_by_host(window, origin, window_client_size(*window));
    // SDL is repositioned only when the procedure changed the place, since otherwise the host
    // already shows it there.
    if (window->sdl && (moving.left != asked.left || moving.top != asked.top))
        SDL_SetWindowPosition(window->sdl, origin.x, origin.y);
}

void window_ask_hit_tests(const Window& window)
{
    // Without an SDL window nothing is registered and the host never asks.
    if (window.sdl) SDL_SetWindowHitTest(window.sdl, host_hit_test, nullptr);
}

bool seam_host_hit_test_drags(HWND handle, int x, int y, bool left_held)
{
    auto window = window_find(handle);
    // Gives other sources the same drag decision the SDL callback makes, by handle.
    return window && drags_at(*window, x, y, left_held);
}

// ---- Window data and subclassing ------------------------------------------------------------

LONG_PTR GetWindowLongPtrA(HWND handle, int index)
{
    auto window = live_window(handle);
    if (!window) return 0;
    // Only the procedure and user data are kept pointer-wide; every other index goes through the
    // 32-bit GetWindowLongA.
    if (index == GWLP_WNDPROC) return reinterpret_cast<LONG_PTR>(window->proc);
    if (index == GWLP_USERDATA) return window->user_data;
    return GetWindowLongA(handle, index);
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
    auto window = live_window(handle);
    if (!window) return 0;
    if (index == GWLP_WNDPROC) {
        // Only the owning thread may replace the procedure, and a null procedure is refused; the
        // previous one is returned so it can be chained with CallWindowProcA.
        if (window->thread_id != GetCurrentThreadId()) return win_fail(ERROR_ACCESS_DENIED), 0;
        if (!value) return win_fail(ERROR_INVALID_PARAMETER), 0;
        WNDPROC previous = window->proc;
        window->proc = reinterpret_cast<WNDPROC>(value);
        return reinterpret_cast<LONG_PTR>(previous);
    }
    if (index == GWLP_USERDATA) return std::exchange(window->user_data, value);
    // Other indices are narrowed to LONG before being stored.
    return SetWindowLongA(handle, index, static_cast<LONG>(value));
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // A null procedure yields 0 instead of a call.
    return procedure ? procedure(window, message, wparam, lparam) : 0;
}

// ---- Properties -----------------------------------------------------------------------------

BOOL SetPropA(HWND handle, const char* name, HANDLE value)
{
    auto window = live_window(handle);
    if (!window) return FALSE;
    if (!name) return win_fail(ERROR_INVALID_PARAMETER);
    // Names are folded so lookups ignore case; setting an existing name replaces its value, so
    // each folded name appears once.
    std::string folded = mbcs_fold_case(name);
    if (auto found = find_prop(*window, folded); found != window->props.end())
        found->second = value;
    else
        window->props.emplace_back(folded, value);
    return TRUE;
}

HANDLE GetPropA(HWND handle, const char* name)
{
    auto window = window_find(handle);
    // Unlike SetPropA, a missing window or name sets no last error here.
    if (!window || !name) return nullptr;
    auto found = find_prop(*window, mbcs_fold_case(name));
    return found == window->props.end() ? nullptr : found->second;
}

HANDLE RemovePropA(HWND handle, const char* name)
{
    auto window = window_find(handle);
    if (!window || !name) return nullptr;
    auto found = find_prop(*window, mbcs_fold_case(name));
    if (found == window->props.end()) return nullptr;
    // The value is copied out before erase invalidates the iterator.
    HANDLE value = found->second;
    window->props.erase(found);
    return value;
}

// ---- Text -----------------------------------------------------------------------------------

int GetWindowTextA(HWND handle, char* text, int count)
{
    // A handle owned by another process is answered over IPC, with control id 0 naming the window
    // itself.
    if (handle && !window_is_local_handle(handle))
        return window_text_of_other_process(handle, 0, text, count);
    // An unknown local handle still terminates the caller's buffer and returns 0.
    if (!live_window(handle)) return window_copy_text("", text, count);
    // A negative count is clamped to 0, so WM_GETTEXT writes nothing.
    return static_cast<int>(SendMessageA(handle, WM_GETTEXT, static_cast<WPARAM>(std::max(count, 0)),
                                         reinterpret_cast<LPARAM>(text)));
}

BOOL SetWindowTextA(HWND handle, const char* text)
{
    if (!live_window(handle)) return FALSE;
    // Success follows the procedure's own answer to WM_SETTEXT.
    return SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// ---- Enabling and visibility ----------------------------------------------------------------

BOOL EnableWindow(HWND handle, BOOL enable)
{
    auto window = live_window(handle);
    if (!window) return FALSE;
    bool was_disabled = false;
    {
        std::lock_guard lock(g_window_lock);
        // Returns whether the window was disabled before, as Win32 does.
        was_disabled = window->style & WS_DISABLED;
        window->style = enable ? window->style & ~WS_DISABLED : window->style | WS_DISABLED;
    }
    // When the state does not change, for example enabling an enabled window (was_disabled false
    // equals !enable false), no WM_ENABLE is sent.
    if (was_disabled == !enable) return was_disabled;
    SendMessageA(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND handle)
{
    auto window = window_find(handle);
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND GetParent(HWND handle)
{
    auto window = window_find(handle);
    if (!window) return win_fail(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    return window->parent;
}

BOOL IsWindowVisible(HWND handle)
{
    // A window is visible only if it and every ancestor up to one without a parent carry
    // WS_VISIBLE; an ancestor handle no longer found ends the loop with FALSE.
    for (auto window = window_find(handle); window; window = window_find(window->parent)) {
        if (!(window->style & WS_VISIBLE)) return FALSE;
        if (!window->parent) return TRUE;
    }
    return FALSE;
}

// ---- Painting -------------------------------------------------------------------------------

BOOL InvalidateRect(HWND handle, const RECT*, BOOL erase)
{
    // The rectangle is ignored and the whole window is marked.
    auto window = live_window(handle);
    if (!window) return FALSE;
    mark_for_paint(*window, erase);
    return TRUE;
}

BOOL UpdateWindow(HWND handle)
{
    auto window = live_window(handle);
    if (!window) return FALSE;
    // WM_PAINT is sent only when a paint is pending and the window's own WS_VISIBLE bit is set.
    if (window->needs_paint && (window->style & WS_VISIBLE)) SendMessageA(handle, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND handle, const RECT* rect, HRGN, UINT flags)
{
    auto window = live_window(handle);
    if (!window) return FALSE;
    // targets grows while it is walked, collecting descendants level by level; indexing rather
    // than iterators keeps this valid across push_back reallocations, and without RDW_ALLCHILDREN
    // only handle is visited.
    std::vector<HWND> targets{handle};
    for (std::size_t i = 0; (flags & RDW_ALLCHILDREN) && i < targets.size(); ++i)
        for (HWND child : window_children(targets[i]))
            targets.push_back(child);
    for (HWND target : targets) {
        // The region argument is ignored; the rectangle is passed on but InvalidateRect does not
        // use it.
        if (flags & RDW_INVALIDATE) InvalidateRect(target, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
        if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(target);
    }
    return TRUE;
}

BOOL BringWindowToTop(HWND handle)
{
    // Another process's window is raised by its own thread, which activates it.
    if (handle && !window_is_local_handle(handle)) return SetForegroundWindow(handle);
    auto window = live_window(handle);
    if (!window) return FALSE;
    // The raise is run through window_run_on_owner on the window's owning thread.
    if (window->sdl)
        window_run_on_owner(*window, [window] {
            SDL_RaiseWindow(window->sdl);
            return 0;
        });
    return TRUE;
}

// ---- Coordinates ----------------------------------------------------------------------------

BOOL ScreenToClient(HWND handle, POINT* point)
{
    auto window = live_window(handle);
    if (!window) return FALSE;
    if (!point) return win_fail(ERROR_INVALID_PARAMETER);
    // Only the client origin is subtracted; the result may be negative or beyond the client size.
    POINT origin = window_client_origin(*window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    // The offset is the from origin minus the to origin, and a null handle counts as the screen
    // with origin zero: from (200,100) to (50,40) gives (150,60).
    POINT offset{0, 0};
    for (auto [handle, sign] : {std::pair{from, 1}, std::pair{to, -1}}) {
        if (!handle) continue;
        auto window = live_window(handle);
        if (!window) return 0;
        POINT origin = window_client_origin(*window);
        offset.x += sign * origin.x;
        offset.y += sign * origin.y;
    }
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += offset.x;
        points[i].y += offset.y;
    }
    // Clearing the last error lets callers tell a zero offset from a failure, which also returns
    // 0.
    SetLastError(ERROR_SUCCESS);
    // Packs the offset as x in the low word and y in the high word, each truncated to 16 bits.
    return static_cast<int>(MAKELPARAM(static_cast<WORD>(offset.x), static_cast<WORD>(offset.y)));
}

// ---- Text across processes ------------------------------------------------------------------

HWND window_child_by_id(HWND parent, int control_id)
{
    // Returns the first child in window_children order whose control id matches, or null.
    for (HWND child : window_children(parent))
        if (auto window = window_find(child); window && window->control_id == control_id) return child;
    return nullptr;
}

int window_text_of_other_process(HWND handle, int control_id, char* text, int count)
{
    // A failed request copies empty text and sets ERROR_INVALID_WINDOW_HANDLE.
    auto received = ipc_request_text(handle, control_id);
    if (!received) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window_copy_text(received ? *received : std::string(), text, count);
}

LRESULT window_answer_text(HWND handle, int control_id, int connection)
{
    // Control id 0 means the window itself; a child id that matches nothing answers with empty
    // text.
    HWND target = control_id ? window_child_by_id(handle, control_id) : handle;
    // The buffer has IPC_TEXT_MAX + 1 bytes, so at most IPC_TEXT_MAX bytes of text plus a
    // terminator are read, and the resize drops the unused zeros.
    std::string text(IPC_TEXT_MAX + 1, '\0');
    int length = target ? GetWindowTextA(target, text.data(), static_cast<int>(text.size())) : 0;
    text.resize(static_cast<std::size_t>(length));
    ipc_answer_text(connection, text);
    return 0;
}

int window_copy_text(const std::string& text, char* out, int count)
{
    // Writes nothing when there is no buffer or no room.
    if (!out || count <= 0) return 0;
    // Copies at most count - 1 bytes and always terminates: "Hello" with count 4 becomes "Hel" and
    // returns 3, the length without the terminator.
    int length = std::min<int>(static_cast<int>(text.size()), count - 1);
    std::memcpy(out, text.data(), static_cast<std::size_t>(length));
    out[length] = '\0';
    return length;
}
