// Window and thread timers, due on timeGetTime (so a test's clock drives them).
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/win_kernel.h"

#include <algorithm>
#include <climits>

namespace {

// One entry per (window, id) pair. due is the timeGetTime value at which the next WM_TIMER is
// owed, and elapse is the period in milliseconds.
struct Timer {
    DWORD thread_id;
    HWND window;
    UINT_PTR id;
    DWORD elapse;
    DWORD due;
    TIMERPROC procedure;
};

std::mutex g_timer_lock;
std::vector<Timer> g_timers;      // g_timer_lock
UINT_PTR g_next_thread_timer = 1; // g_timer_lock

bool is_due(const Timer& timer, DWORD now)
{
    // The signed difference stays right across the 32-bit wrap of the clock: with due 0xFFFFFFF0
    // and now 0x10 they differ by 0x20, so the timer is due.
    return static_cast<std::int32_t>(now - timer.due) >= 0;
}

bool in_range(UINT first, UINT last)
{
    // 0 and 0 means no message range filter.
    return (first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last);
}

bool passes(const Timer& timer, HWND filter)
{
    // A filter of -1 selects only thread timers, those with no window; null selects every timer of
    // the thread.
    if (filter == reinterpret_cast<HWND>(-1)) return !timer.window;
    return !filter || timer.window == filter;
}

} // namespace

// ---- Shared with the other sources of the window layer --------------------------------------

bool timer_take(DWORD thread_id, HWND filter, UINT first, UINT last, bool remove, MSG* out)
{
    if (!in_range(first, last)) return false;
    DWORD now = timeGetTime();
    std::lock_guard lock(g_timer_lock);
    // Only the first due timer in list order is delivered per call. The message carries the id in
    // wparam and the procedure in lparam, and a call without remove leaves the timer due.
    for (Timer& timer : g_timers) {
        if (timer.thread_id != thread_id || !passes(timer, filter) || !is_due(timer, now)) continue;
        *out = message_make(timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure));
        // However late the thread is, the timer waits a whole period again from now.
        if (remove) timer.due = now + timer.elapse;
        return true;
    }
    return false;
}

bool timer_due(DWORD thread_id)
{
    return timer_wait_ms(thread_id) == 0;
}

int timer_wait_ms(DWORD thread_id)
{
    DWORD now = timeGetTime();
    std::lock_guard lock(g_timer_lock);
    int wait = -1;
    for (const Timer& timer : g_timers) {
        if (timer.thread_id != thread_id) continue;
        // The time left in milliseconds, capped at INT_MAX so the cast stays positive. The result
        // stays -1 when the thread has no timer.
        int left = is_due(timer, now) ? 0 : static_cast<int>(std::min<DWORD>(timer.due - now, INT_MAX));
        wait = wait < 0 ? left : std::min(wait, left);
    }
    return wait;
}

void timer_forget_window(HWND window)
{
    std::lock_guard lock(g_timer_lock);
    std::erase_if(g_timers, [window](const Timer& timer) { return timer.window == window; });
}

// ---- Timers ---------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    // A window timer belongs to the thread that owns the window, not to the caller.
    DWORD thread_id = GetCurrentThreadId();
    if (window) {
        auto entry = window_find(window);
        if (!entry) return win_fail(ERROR_INVALID_WINDOW_HANDLE), 0;
        thread_id = entry->thread_id;
    }
    message_ensure_queue();
    // An elapse of 100 at clock 5000 makes the first message due at 5100.
    DWORD due = timeGetTime() + elapse;
    std::lock_guard lock(g_timer_lock);
    // A thread timer with id 0 gets a fresh id from the counter; a nonzero id is kept as given.
    if (!window && !id) id = g_next_thread_timer++;
    // The match ignores the thread, so setting an existing (window, id) pair again resets its
    // thread, period, due time and procedure in place.
    auto same = [window, id](const Timer& timer) { return timer.window == window && timer.id == id; };
    auto found = std::find_if(g_timers.begin(), g_timers.end(), same);
    Timer timer{thread_id, window, id, elapse, due, procedure};
    if (found != g_timers.end())
        *found = timer;
    else
        g_timers.push_back(timer);
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::lock_guard lock(g_timer_lock);
    auto removed = std::erase_if(
        g_timers, [window, id](const Timer& timer) { return timer.window == window && timer.id == id; });
    // FALSE when no timer had that pair.
    return removed ? TRUE : win_fail(ERROR_INVALID_PARAMETER);
}
