#include "platform/impl/win_end_signal.h"

#include "platform/impl/window_internal.h"

#include <atomic>
#include <csignal>
#include <mutex>

namespace {

constexpr int k_end_signals[] = {SIGTERM, SIGINT, SIGHUP};

// Non-zero once an end signal came; written by the handler only. Any thread may take a signal,
// so two coming at once are told apart by the exchange, which is lock-free and so safe there.
std::atomic<int> g_end_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> g_end_delivered{false};
std::once_flag g_installed;

// Only records the signal: the window layer's state is not safe to touch from here.
void on_end_signal(int number)
{
    if (g_end_signal.exchange(number) != 0) {
        // Asked twice: the program is stuck or the user will not wait; end as the signal would.
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
}

void take_over(int number)
{
    struct sigaction previous {};
    if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int other : k_end_signals)
        sigaddset(&action.sa_mask, other);
    sigaction(number, &action, nullptr);
}

} // namespace

void end_signal_install()
{
    std::call_once(g_installed, [] {
        for (int number : k_end_signals)
            take_over(number);
    });
}

void end_signal_deliver()
{
    if (!g_end_signal.load() || g_end_delivered.load()) return;
    auto windows = window_top_levels();
    if (windows.empty()) return; // kept for the first window that comes
    g_end_delivered = true;
    for (const auto& window : windows)
        if (!window->destroying)
            message_post_to_thread(window->thread_id, message_make(window->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0));
}

bool end_signal_received()
{
    return g_end_signal.load() != 0;
}
