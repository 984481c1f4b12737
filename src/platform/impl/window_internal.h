// State and helpers shared by the window layer's sources (win_window.cpp, win_message.cpp,
// win_sdl_events.cpp, win_gdi.cpp). Not for use outside src/platform.
#pragma once

#include "platform/impl/win_ipc.h"
#include "platform/impl/win_window_sdl.h"
#include "platform/win_window.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

struct WindowClass {
    std::string name; // as registered
    WNDCLASSEXA info; // the text pointers are not kept
    ATOM atom = 0;
    int window_count = 0;
};

// Fields marked "shared" are written by the window's own thread under g_window_lock and read
// by other threads (the transport thread among them) under it; the rest never change after
// creation or are touched by the own thread only.
struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<WindowClass> window_class;
    WNDPROC proc = nullptr;
    DWORD thread_id = 0;
    HWND parent = nullptr;
    std::string title;
    DWORD style = 0;        // shared
    DWORD ex_style = 0;     // shared
    RECT rect{};            // shared; the placement (kept while minimised); children: in the
                            // parent's client coordinates
    RECT restore_rect{};    // the normal placement while maximised
    bool iconic = false;    // shared
    bool maximized = false; // shared
    bool needs_paint = false;
    bool needs_erase = false;
    bool destroying = false;        // shared
    bool own_origin = false;        // created at an origin of its own, not where the host chose
    std::optional<POINT> framed_at; // where a window manager's framing put the client area, until
                                    // the host's report of it has come and been passed over
    POINT reported_origin{};        // the client origin and size of the last WM_MOVE and WM_SIZE
    POINT reported_size{};
    HIMC input_context = nullptr;
    SDL_Window* sdl = nullptr;
    std::uint32_t sdl_id = 0;
    int control_id = 0; // a child's identifier (the menu argument of its creation)
    LONG_PTR user_data = 0;
    std::vector<std::pair<std::string, HANDLE>> props; // by folded name
};

extern std::mutex g_window_lock;

// The lParam of a message carrying a point (each coordinate as a signed 16-bit word).
inline LPARAM point_lparam(POINT point)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)),
                      static_cast<WORD>(static_cast<short>(point.y)));
}

// ---- win_window.cpp ----
// The process a window handle belongs to (handles carry it, so every process reads them alike).
DWORD window_handle_process(HWND window);
bool window_is_local_handle(HWND window);
// A live window of this process, or null.
std::shared_ptr<Window> window_find(HWND window);
std::shared_ptr<Window> window_from_sdl(std::uint32_t sdl_id);
// Live top-level windows of this process, oldest first.
std::vector<std::shared_ptr<Window>> window_top_levels();
// The top-level window holding the window (itself for a top-level one); null for none. What a
// child owns (a modal dialog, a message box) the platform gives to this window.
HWND window_top_level_of(HWND window);
// The live child windows of a window, oldest first (creation order of their handles).
std::vector<HWND> window_children(HWND parent);
// A window of the thread that needs painting and passes the filter, or null.
HWND window_needing_paint(DWORD thread_id, HWND filter);
HWND window_active();
POINT window_client_origin(const Window& window); // screen coordinates
POINT window_client_size(const Window& window);
// The window's client area as SDL reports it after a move or resize by the window manager.
void window_placed_by_host(const std::shared_ptr<Window>& window, POINT origin, POINT size);
// Makes the host of a top-level window anew as a shaped window (its full rectangle as first shape)
// in the same place, size, visibility and GL use; false, the host unchanged, where the video
// driver has no shaped windows.
bool window_remake_host_shaped(const std::shared_ptr<Window>& window);
// Activation as the host reports focus, or as the window layer decides without a window manager.
void window_activate(const std::shared_ptr<Window>& window);
void window_deactivate_app();
// True when the window is the process's active window.
bool window_is_active(HWND window);
void window_fill_reply(const Window& window, IpcReply& reply);
// Whether text input may be on: no active window, or one with an input context.
bool window_wants_text_input();
// Runs fn on the window's own thread (at once when that is the calling thread) and returns its result.
LRESULT window_run_on_owner(const Window& window, std::function<LRESULT()> fn);

// The frame the window layer gives each style (also reported by GetSystemMetrics).
constexpr int METRIC_BORDER = 1;
constexpr int METRIC_FIXED_FRAME = 3;
constexpr int METRIC_SIZE_FRAME = 4;
constexpr int METRIC_CAPTION = 22;
constexpr int METRIC_MENU = 19;
constexpr int METRIC_ICON = 32;
constexpr int METRIC_SMALL_ICON = 16;

// ---- win_message.cpp ----
// The calling thread gets its message queue (as it does when it makes its first window).
void message_ensure_queue();
MSG message_make(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Queues a posted message for the thread; false when the thread has no queue.
bool message_post_to_thread(DWORD thread_id, const MSG& message);
// Runs call on the thread from its message retrieval, without waiting; reply_fd >= 0 receives
// the result (see ipc_answer_send). False when the thread has no queue.
bool message_queue_call(DWORD thread_id, std::function<LRESULT()> call, int reply_fd);
// Runs call on the thread and waits for its result, delivering messages sent to the calling
// thread meanwhile; 0 when the thread has no queue.
LRESULT message_call_on_thread(DWORD thread_id, std::function<LRESULT()> call);
// Calls the procedure of a live window of the calling thread; 0 when it is gone.
LRESULT message_deliver(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Messages whose parameters are plain numbers, the only ones that may cross processes.
bool message_may_cross_processes(UINT message);

// ---- win_window_data.cpp ----
// DefWindowProcA's answer to the text, hit-test and drag messages.
LRESULT window_default_more(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Asks the procedure about a move the host made: WM_MOVING with the new window rectangle, and
// the window moved where the procedure put it.
void window_moving_by_host(const std::shared_ptr<Window>& window, POINT origin);
// Lets the host ask the window procedure where the window may be dragged (WM_NCHITTEST).
void window_ask_hit_tests(const Window& window);

// Copies text with its terminator into a buffer of count bytes; the length copied.
int window_copy_text(const std::string& text, char* out, int count);
// The child of the window with the identifier, or null.
HWND window_child_by_id(HWND parent, int control_id);
// The text of another process's window (control_id 0) or of one of its dialog's controls, read by
// the window's own thread: the length copied, 0 (with the text empty) when it cannot be reached.
int window_text_of_other_process(HWND window, int control_id, char* text, int count);
// Answers a text request on the window's own thread; always 0.
LRESULT window_answer_text(HWND window, int control_id, int connection);

// ---- win_timer.cpp ----
// A due timer of the thread passing the filter, as its WM_TIMER (taken when remove is set).
bool timer_take(DWORD thread_id, HWND filter, UINT first, UINT last, bool remove, MSG* out);
bool timer_due(DWORD thread_id);
// Milliseconds until the thread's next timer is due (0 when one is due, -1 for none).
int timer_wait_ms(DWORD thread_id);
void timer_forget_window(HWND window);

// ---- win_sdl_events.cpp ----
bool video_started();
bool video_thread_is_current();
DWORD video_thread_id();
bool video_has_window_manager();
// Turns every waiting SDL event into messages (only on the video thread).
void events_pump();
// Waits for an SDL event or a wake-up for at most timeout_ms (only on the video thread).
void events_wait(int timeout_ms);
void events_wake_video_thread();
// The last cursor position seen, in screen coordinates.
POINT events_cursor_position();
// Keeps GetKeyState in step with a key or mouse message just taken from the queue.
void keys_note_retrieved(const MSG& message);
// Keys held while the program loses the focus are released elsewhere: forgets them (toggles stay).
void events_release_keys();
// Text input follows the input method: on unless ImmDisableIME was called or the active window
// has no input context.
void events_update_text_input();

// ---- win_hook.cpp ----
// Hands a key event to the program's keyboard hooks: true when one swallowed it.
bool hooks_swallow_key(BYTE virtual_key, LPARAM flags);

// ---- win_gdi.cpp ----
// Applies the cursor image and display count to the host (video thread only; otherwise later).
void cursor_apply();
HICON icon_arrow();
// The icon's pixels for the SDL window, or false for an unknown handle.
bool icon_pixels(HICON icon, int& width, int& height, const std::uint32_t*& argb);
bool brush_is_hollow(HBRUSH brush);
