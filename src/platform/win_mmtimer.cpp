// Multimedia timer events, each on a thread of its own that follows the platform's clock.
#include "platform/win_kernel.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The longest real wait between looks at the clock, so a fake clock moved on is noticed.
constexpr DWORD k_longest_wait_ms = 5;

struct TimerEvent {
    UINT id;
    UINT delay;
    DWORD due; // the first time the callback is due
    LPTIMECALLBACK callback;
    DWORD_PTR user;
    bool periodic;
    std::atomic<bool> killed{false};
    std::thread thread;

    // The last owner may be the event's own thread, which cannot wait for itself.
    ~TimerEvent()
    {
        if (thread.joinable()) thread.detach();
    }
};

std::mutex g_event_lock;
std::map<UINT, std::shared_ptr<TimerEvent>> g_events; // g_event_lock
UINT g_next_event_id = 1;                             // g_event_lock

bool is_due(DWORD due)
{
    return static_cast<std::int32_t>(timeGetTime() - due) >= 0;
}

void run_event(const std::shared_ptr<TimerEvent>& event)
{
    DWORD due = event->due;
    while (!event->killed) {
        if (!is_due(due)) {
            Sleep(std::min<DWORD>(due - timeGetTime(), k_longest_wait_ms));
            std::this_thread::yield();
            continue;
        }
        event->callback(event->id, 0, event->user, 0, 0);
        if (!event->periodic) break;
        due += event->delay;
    }
}

} // namespace

UINT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    if (!callback || delay == 0) return 0;
    auto event = std::make_shared<TimerEvent>();
    event->delay = delay;
    event->due = timeGetTime() + delay;
    event->callback = callback;
    event->user = user;
    event->periodic = flags & TIME_PERIODIC;
    std::lock_guard lock(g_event_lock);
    event->id = g_next_event_id++;
    event->thread = std::thread(run_event, event);
    g_events[event->id] = event;
    return event->id;
}

UINT timeKillEvent(UINT id)
{
    std::shared_ptr<TimerEvent> event;
    {
        std::lock_guard lock(g_event_lock);
        auto found = g_events.find(id);
        if (found == g_events.end()) return MMSYSERR_INVALPARAM;
        event = std::move(found->second);
        g_events.erase(found);
    }
    event->killed = true;
    if (event->thread.get_id() == std::this_thread::get_id())
        event->thread.detach();
    else
        event->thread.join();
    return TIMERR_NOERROR;
}
