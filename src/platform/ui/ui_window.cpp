// Windows the stand-in draws: their client surfaces, the input handed to them, and their frames,
// run from the message pump once the procedure that asked for one has returned.
#include "platform/impl/win_window_sdl.h"
#include "platform/impl/window_internal.h"
#include "platform/impl/window_seams.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_kernel.h"

#include <algorithm>
#include <deque>
#include <map>

namespace {

struct DrawnWindow {
    HWND hwnd = nullptr;
    // The thread that made the window. ui_run_frames runs this window's frames only on that
    // thread.
    DWORD thread_id = 0;
    // Row-major pixels, width by height, with a stride equal to width.
    std::vector<std::uint32_t> surface;
    int width = 0;
    int height = 0;
    UiImgui* imgui = nullptr;
    // Starts true, so a newly adopted window gets its first frame on the next ui_run_frames.
    bool frame_wanted = true;
    std::deque<UiInput> input;
    // While set, each frame also fills presented for seam_window_pixels.
    bool watched = false;
    WindowImage presented;
    // Points at a UiMenu on ui_menu_popup's stack. It is set only for popup menu windows.
    UiMenu* menu = nullptr;
};

std::mutex g_drawn_lock;
// Entries are shared, so a caller keeps a usable window after dropping the lock, even if
// ui_forget_window erases it meanwhile.
std::map<HWND, std::shared_ptr<DrawnWindow>> g_drawn_windows; // g_drawn_lock

std::shared_ptr<DrawnWindow> drawn(HWND top)
{
    std::lock_guard lock(g_drawn_lock);
    auto found = g_drawn_windows.find(top);
    return found == g_drawn_windows.end() ? nullptr : found->second;
}

// Keeps the surface as large as the client area, its pixels where they were.
void fit_surface(DrawnWindow& window, POINT size)
{
    if (size.x == window.width && size.y == window.height) return;
    // Negative sizes count as zero. Rows common to both sizes are copied at the new stride, and
    // new pixels are zero. Going from 4x3 to 2x5 copies 3 rows of 2 pixels and leaves rows 3 and 4
    // zero.
    std::vector<std::uint32_t> resized(std::size_t(std::max<LONG>(size.x, 0)) * std::max<LONG>(size.y, 0), 0);
    for (int y = 0; y < std::min<int>(window.height, size.y); ++y)
        std::copy_n(window.surface.begin() + std::ptrdiff_t(y) * window.width,
                    std::min<int>(window.width, size.x), resized.begin() + std::ptrdiff_t(y) * size.x);
    window.surface = std::move(resized);
    window.width = size.x;
    window.height = size.y;
}

// Mouse and key changes each get a frame of their own; moves, wheels and text join the next.
bool is_change(const UiInput& input)
{
    switch (input.message) {
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
    case WM_CHAR:
        return false;
    default:
        return true;
    }
}

void run_frame(DrawnWindow& window, const std::vector<UiInput>& input)
{
    auto entry = window_find(window.hwnd);
    if (!entry) return;
    fit_surface(window, window_client_size(*entry));
    PixelView surface{window.surface.data(), window.width, window.height, window.width};
    WindowShape shape;
    bool shaped = ui_window_shape(window.hwnd, shape);
    RECT placed{};
    GetWindowRect(window.hwnd, &placed);
    POINT origin = window_client_origin(*entry);
    // The client origin relative to the window's outer corner. A window at (100,50) with its
    // client at (104,80) gives (4,30).
    POINT shape_origin{origin.x - placed.left, origin.y - placed.top};
    if (!window.imgui) {
        // ImGui knows what lies under the pointer only after a frame has laid the window out.
        window.imgui = ui_imgui_create();
        ui_imgui_frame(*window.imgui,
                       {window.hwnd, window.menu, entry->sdl, surface, {}, nullptr, nullptr, {}});
    }
    // The real frame with the batched input. It presents into presented only while watched, and
    // passes the shape only when ui_window_shape found one.
    ui_imgui_frame(*window.imgui,
                   {window.hwnd, window.menu, entry->sdl, surface, input,
                    window.watched ? &window.presented : nullptr, shaped ? &shape : nullptr, shape_origin});
    // A menu chosen or dismissed in a frame wakes the menu's loop, which may be waiting.
    if (window.menu && window.menu->closed) PostMessageA(window.hwnd, WM_NULL, 0, 0);
}

void run_frames_of(DrawnWindow& window)
{
    // Moves, wheels and text wait here until a change arrives or the queue runs dry.
    std::vector<UiInput> batch;
    for (;;) {
        std::optional<UiInput> next;
        {
            std::lock_guard lock(g_drawn_lock);
            if (!window.input.empty()) {
                next = std::move(window.input.front());
                window.input.pop_front();
            } else if (!window.frame_wanted && batch.empty()) {
                return;
            }
            window.frame_wanted = false;
        }
        if (next) batch.push_back(std::move(*next));
        // With the queue move, move, button-down, one frame gets all three. With just move, move,
        // the next pass finds the queue empty and draws both together.
        if (next && !is_change(batch.back())) continue;
        run_frame(window, batch);
        batch.clear();
    }
}

} // namespace

// ---- Shared with the rest of the platform ---------------------------------------------------

void ui_adopt_window(HWND handle)
{
    // Unknown handles are ignored. Adopting the same handle again replaces its entry.
    auto window = window_find(handle);
    if (!window) return;
    auto entry = std::make_shared<DrawnWindow>();
    entry->hwnd = handle;
    entry->thread_id = window->thread_id;
    std::lock_guard lock(g_drawn_lock);
    g_drawn_windows[handle] = entry;
}

HWND ui_drawn_top(HWND handle)
{
    // Walks up through the parents to the first adopted window. The lock is taken per step, around
    // the map lookup only.
    for (auto window = window_find(handle); window; window = window_find(window->parent)) {
        std::lock_guard lock(g_drawn_lock);
        if (g_drawn_windows.count(window->hwnd)) return window->hwnd;
    }
    return nullptr;
}

bool ui_client_pixels(HWND handle, PixelView& view)
{
    // What is drawn into a hidden window (a page behind the current one) shows nowhere.
    if (!IsWindowVisible(handle)) return false;
    HWND top = ui_drawn_top(handle);
    auto window = window_find(handle);
    auto top_window = window_find(top);
    auto entry = drawn(top);
    // Fails unless the window, its drawn top window and that top's entry all exist.
    if (!window || !top_window || !entry) return false;
    POINT origin = window_client_origin(*window);
    POINT top_origin = window_client_origin(*top_window);
    POINT size = window_client_size(*window);
    std::lock_guard lock(g_drawn_lock);
    fit_surface(*entry, window_client_size(*top_window));
    int x = origin.x - top_origin.x;
    int y = origin.y - top_origin.y;
    if (x < 0 || y < 0 || x >= entry->width || y >= entry->height) return false;
    // The view starts at the child's offset in the top's surface and is clipped to it. A child at
    // offset (10,20), sized 100x50, in an 80x60 surface gives a 70x40 view with stride 80.
    view = {entry->surface.data() + std::ptrdiff_t(y) * entry->width + x,
            std::min<int>(size.x, entry->width - x), std::min<int>(size.y, entry->height - y), entry->width};
    return view.width > 0 && view.height > 0;
}

void ui_request_frame(HWND handle)
{
    // Marks the drawn top window, so a control's change redraws the whole window that holds it.
    if (auto entry = drawn(ui_drawn_top(handle))) {
        std::lock_guard lock(g_drawn_lock);
        entry->frame_wanted = true;
    }
}

void ui_note_input(HWND handle, UiInput input)
{
    // Input is queued only for an adopted handle itself; it does not walk up to a parent.
    auto entry = drawn(handle);
    if (!entry) return;
    std::lock_guard lock(g_drawn_lock);
    entry->input.push_back(std::move(input));
}

void ui_run_frames()
{
    // Entries are collected under the lock and run without it, because run_frames_of takes the
    // lock per item and run_frame calls out to other code.
    std::vector<std::shared_ptr<DrawnWindow>> own;
    {
        std::lock_guard lock(g_drawn_lock);
        // Windows of other threads are left for their own threads' calls.
        for (auto& [handle, entry] : g_drawn_windows)
            if (entry->thread_id == GetCurrentThreadId()) own.push_back(entry);
    }
    for (auto& entry : own)
        run_frames_of(*entry);
}

void ui_forget_window(HWND window, SDL_Window* host)
{
    // Layered and painting records are dropped even for a window that was never adopted.
    ui_forget_layered(window);
    ui_forget_painting(window);
    std::shared_ptr<DrawnWindow> gone;
    {
        std::lock_guard lock(g_drawn_lock);
        auto found = g_drawn_windows.find(window);
        if (found == g_drawn_windows.end()) return;
        gone = std::move(found->second);
        g_drawn_windows.erase(found);
    }
    // The ImGui context is destroyed after the erase and outside the lock.
    ui_imgui_destroy(gone->imgui, host);
}

// ---- Popup menus ----------------------------------------------------------------------------

namespace {

constexpr char k_menu_class[] = "#32768";

LRESULT menu_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto entry = drawn(window);
    UiMenu* menu = entry ? entry->menu : nullptr;
    bool lost = message == WM_ACTIVATE && LOWORD(wparam) == WA_INACTIVE;
    // Losing activation or pressing Escape marks the menu closed. ui_menu_popup's loop then ends.
    if (menu && (lost || (message == WM_KEYDOWN && wparam == VK_ESCAPE))) menu->closed = true;
    return DefWindowProcA(window, message, wparam, lparam);
}

// Room for the menu and, beside it, the widest of its submenus.
SIZE menu_size(const std::vector<MenuItemShown>& items)
{
    // A fixed estimate: 7 pixels per character plus a 48-pixel margin, and 19 pixels per line plus
    // 8.
    constexpr LONG k_char_width = 7, k_line = 19, k_margin = 48;
    LONG width = 0, submenu = 0;
    for (const MenuItemShown& item : items) {
        width = std::max<LONG>(width, static_cast<LONG>(item.text.size()) * k_char_width + k_margin);
        // Items "Open" and "Recent", where "Recent" opens "a" and "bb", give widths 76 and 90. The
        // submenu is 62 wide and 46 high, and the height is max(46, 19 + 46). The result is {152,
        // 65}.
        if (!item.popup.empty()) submenu = std::max(submenu, menu_size(item.popup).cx);
    }
    LONG height = static_cast<LONG>(items.size()) * k_line + 8;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].popup.empty())
            height = std::max(height, static_cast<LONG>(i) * k_line + menu_size(items[i].popup).cy);
    return {width + submenu, height};
}

} // namespace

UINT ui_menu_popup(const std::vector<MenuItemShown>& items, POINT at)
{
    // The menu class is registered once per process.
    static std::once_flag registered;
    std::call_once(registered, [] {
        WNDCLASSEXA window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = menu_procedure;
        window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        window_class.lpszClassName = k_menu_class;
        RegisterClassExA(&window_class);
    });
    SIZE size = menu_size(items);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, k_menu_class, "", WS_POPUP, at.x, at.y, size.cx, size.cy,
                                  nullptr, nullptr, nullptr, nullptr);
    if (!window) return 0;
    // The menu lives in this frame. The drawn entry points at it until the window is destroyed
    // below.
    UiMenu menu{&items};
    ui_adopt_window(window);
    drawn(window)->menu = &menu;
    ShowWindow(window, SW_SHOW);
    // The menu's own modal loop: everything else waits, as it would behind a popup menu.
    MSG message{};
    // Runs until the menu closes, its window is gone, WM_QUIT arrives or GetMessageA fails.
    while (!menu.closed && IsWindow(window) && GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // A WM_QUIT taken here is posted again for the caller's loop.
    if (message.message == WM_QUIT) PostQuitMessage(static_cast<int>(message.wParam));
    DestroyWindow(window);
    return menu.chosen;
}

// ---- Seams ----------------------------------------------------------------------------------

void seam_watch_window(HWND window, bool on)
{
    if (auto entry = drawn(window)) {
        std::lock_guard lock(g_drawn_lock);
        entry->watched = on;
        // Clears any earlier image, so nothing stale survives a change of watching.
        entry->presented = {};
    }
}

bool seam_window_pixels(HWND window, WindowImage& image)
{
    auto entry = drawn(window);
    if (!entry) return false;
    std::lock_guard lock(g_drawn_lock);
    // False until a frame has presented while watched.
    if (entry->presented.argb.empty()) return false;
    image = entry->presented;
    return true;
}
