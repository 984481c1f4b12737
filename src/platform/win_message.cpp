/*
 * Keeps a message queue for each thread that uses one, found by thread id in g_queues and dropped
 * when the thread ends; it holds posted messages, calls sent from other threads or processes, and
 * a quit flag. Posting appends under the queue's lock and bumps the queue's eventfd counter, or
 * pushes an SDL event when the target is the video thread. PeekMessageA and GetMessageA first
 * gather (SDL events on the video thread, sent calls, UI frames), then take a match from the
 * posted messages, the quit flag, a window needing paint, and a due timer, in that order. A
 * cross-thread SendMessageA wraps the delivery in a SentCall and waits on its done flag. A request
 * from another process arrives through window_serve_request and is answered on its connection.
 */
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_kernel.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <unordered_map>

namespace {

constexpr int k_wait_slice_ms = 100; // an upper bound on any wait, in case a wake-up was missed

struct ThreadQueue;

// A message sent from another thread or process, or a call made on the thread's behalf.
struct SentCall {
    // Runs on the target thread inside deliver_sent; its return value goes to finish.
    std::function<LRESULT()> call;
    int reply_fd = -1;                   // a sender in another process waits on this socket
    std::shared_ptr<ThreadQueue> sender; // a sender in this process waits for `done`
    // Stored with release after result is written and read with acquire by the sender, so a sender
    // that sees true also sees the result.
    std::atomic<bool> done{false};
    LRESULT result = 0;
};

// wake_fd is a nonblocking eventfd whose counter is the wake-up; the destructor closes it only
// when eventfd succeeded.
struct ThreadQueue {
    explicit ThreadQueue(DWORD id) : thread_id(id), wake_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~ThreadQueue()
    {
        if (wake_fd >= 0) close(wake_fd);
    }

    DWORD thread_id;
    int wake_fd;
    // Guards posted, sent, quit and quit_code; it is never held while a call or a window procedure
    // runs.
    std::mutex lock;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentCall>> sent;
    // Set by PostQuitMessage and kept apart from posted, so WM_QUIT is reported only after every
    // posted message that passes the filter; a removing take clears it.
    bool quit = false;
    int quit_code = 0;
};

std::mutex g_queue_lock;
// Held as shared_ptr, so a queue returned by queue_of stays usable even if its thread ends and
// erases its entry meanwhile.
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> g_queues;

// The queue lives as long as its thread.
struct QueueOwner {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueOwner()
    {
        if (!queue) return;
        std::lock_guard lock(g_queue_lock);
        g_queues.erase(queue->thread_id);
    }
};
// Its destructor runs at thread exit and unregisters the queue, after which posts to that thread
// id fail.
thread_local QueueOwner t_queue;

// Created lazily, so until a thread first calls into this layer (or message_ensure_queue) posts
// and sends to it find no queue and fail.
ThreadQueue& current_queue()
{
    if (!t_queue.queue) {
        t_queue.queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        std::lock_guard lock(g_queue_lock);
        g_queues[t_queue.queue->thread_id] = t_queue.queue;
    }
    return *t_queue.queue;
}

std::shared_ptr<ThreadQueue> queue_of(DWORD thread_id)
{
    std::lock_guard lock(g_queue_lock);
    auto found = g_queues.find(thread_id);
    return found == g_queues.end() ? nullptr : found->second;
}

// The write result is ignored. The video thread blocks in SDL rather than on the counter, so it
// also gets an SDL event, but not when it is waking itself.
void wake(const ThreadQueue& queue)
{
    std::uint64_t one = 1;
    (void)!write(queue.wake_fd, &one, sizeof one);
    // The thread that reads SDL's events waits on SDL, not on the counter.
    if (video_started() && queue.thread_id == video_thread_id() && queue.thread_id != GetCurrentThreadId())
        events_wake_video_thread();
}

// A read of an eventfd empties the counter and, being nonblocking, fails once it is empty, which
// ends the loop.
void drain_wake(const ThreadQueue& queue)
{
    std::uint64_t count;
    while (read(queue.wake_fd, &count, sizeof count) > 0) {
    }
}

// A cross-process sender gets the result on its socket. Otherwise the result is stored before
// done, and the sender is woken from its wait_on_own_queue.
void finish(SentCall& sent, LRESULT result)
{
    if (sent.reply_fd >= 0) {
        ipc_answer_send(sent.reply_fd, result);
        return;
    }
    sent.result = result;
    sent.done.store(true, std::memory_order_release);
    if (sent.sender) wake(*sent.sender);
}

// Runs every call sent to the thread; they come before anything posted, as on the platform.
void deliver_sent(ThreadQueue& queue)
{
    for (;;) {
        std::shared_ptr<SentCall> sent;
        {
            std::lock_guard lock(queue.lock);
            if (queue.sent.empty()) return;
            sent = std::move(queue.sent.front());
            queue.sent.pop_front();
        }
        finish(*sent, sent->call());
    }
}

// False when the target thread has no registered queue.
bool push_call(DWORD thread_id, const std::shared_ptr<SentCall>& sent)
{
    auto target = queue_of(thread_id);
    if (!target) return false;
    {
        std::lock_guard lock(target->lock);
        target->sent.push_back(sent);
    }
    wake(*target);
    return true;
}

// A slice, or less when one of the thread's timers falls due sooner.
int wait_slice_ms(const ThreadQueue& queue)
{
    int timer = timer_wait_ms(queue.thread_id);
    return timer < 0 ? k_wait_slice_ms : std::min(timer, k_wait_slice_ms);
}

// The counter is drained whether poll woke or timed out, so a stale count cannot make the next
// poll return at once.
void wait_on_own_queue(const ThreadQueue& queue)
{
    pollfd fd{queue.wake_fd, POLLIN, 0};
    poll(&fd, 1, wait_slice_ms(queue));
    drain_wake(queue);
}

// Waits for an SDL event, a wake-up, or the end of a slice.
void wait_for_activity(const ThreadQueue& queue)
{
    if (video_thread_is_current()) {
        events_wait(wait_slice_ms(queue));
        drain_wake(queue);
    } else {
        wait_on_own_queue(queue);
    }
}

// A range of 0 to 0 means no range filter.
bool in_range(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A filter of -1 takes only thread messages (null hwnd); a null filter takes messages for any
// window of the thread.
bool passes(const MSG& message, HWND filter, UINT first, UINT last)
{
    if (filter == reinterpret_cast<HWND>(-1)) return !message.hwnd && in_range(message.message, first, last);
    return (!filter || message.hwnd == filter) && in_range(message.message, first, last);
}

// A window filter must name a window owned by the calling thread.
bool valid_filter(HWND filter)
{
    if (!filter || filter == reinterpret_cast<HWND>(-1)) return true;
    auto window = window_find(filter);
    return window && window->thread_id == GetCurrentThreadId();
}

// Only a removed key or button message updates GetKeyState's table, after the lock is released.
// WM_PAINT is made on demand, never queued, and a -1 filter skips it because it always names a
// window. Timers come last, through timer_take.
bool take_message(ThreadQueue& queue, MSG* out, HWND filter, UINT first, UINT last, bool remove)
{
    {
        std::unique_lock lock(queue.lock);
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (!passes(*it, filter, first, last)) continue;
            *out = *it;
            if (remove) queue.posted.erase(it);
            lock.unlock();
            if (remove) keys_note_retrieved(*out);
            return true;
        }
        if (queue.quit && in_range(WM_QUIT, first, last)) {
            *out = message_make(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quit_code), 0);
            if (remove) queue.quit = false;
            return true;
        }
    }
    HWND painting = nullptr;
    if (in_range(WM_PAINT, first, last) && filter != reinterpret_cast<HWND>(-1))
        painting = window_needing_paint(queue.thread_id, filter);
    if (!painting) return timer_take(queue.thread_id, filter, first, last, remove, out);
    *out = message_make(painting, WM_PAINT, 0, 0);
    return true;
}

// Ignores any filter and counts due paints and timers as well as queued messages.
bool has_message(ThreadQueue& queue)
{
    {
        std::lock_guard lock(queue.lock);
        if (!queue.posted.empty() || queue.quit) return true;
    }
    return window_needing_paint(queue.thread_id, nullptr) != nullptr || timer_due(queue.thread_id);
}

// Reads what has arrived: SDL's events (video thread only) and calls sent to the thread.
void gather(ThreadQueue& queue)
{
    if (video_thread_is_current()) events_pump();
    deliver_sent(queue);
    ui_run_frames();
}

} // namespace

// ---- Shared with the other sources of the window layer --------------------------------------

void message_ensure_queue()
{
    // Lets a thread register its queue before other threads try to post or send to it.
    current_queue();
}

// Stamps the current time and the last cursor position recorded by the SDL translation.
MSG message_make(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return {window, message, wparam, lparam, timeGetTime(), events_cursor_position()};
}

bool message_post_to_thread(DWORD thread_id, const MSG& message)
{
    auto target = queue_of(thread_id);
    if (!target) return false;
    {
        std::lock_guard lock(target->lock);
        target->posted.push_back(message);
    }
    wake(*target);
    return true;
}

// Does not wait. With a reply_fd the result goes back over that socket; with -1 it is stored in a
// SentCall nobody reads.
bool message_queue_call(DWORD thread_id, std::function<LRESULT()> call, int reply_fd)
{
    auto sent = std::make_shared<SentCall>();
    sent->call = std::move(call);
    sent->reply_fd = reply_fd;
    return push_call(thread_id, sent);
}

// Returns 0 when the target thread has no queue. The done check after deliver_sent avoids one
// needless wait when the reply came while own calls ran.
LRESULT message_call_on_thread(DWORD thread_id, std::function<LRESULT()> call)
{
    ThreadQueue& own = current_queue();
    auto sent = std::make_shared<SentCall>();
    sent->call = std::move(call);
    sent->sender = t_queue.queue;
    if (!push_call(thread_id, sent)) return 0;
    // Calls sent to this thread meanwhile are run, so two threads sending to each other go on.
    while (!sent->done.load(std::memory_order_acquire)) {
        deliver_sent(own);
        if (sent->done.load(std::memory_order_acquire)) break;
        wait_on_own_queue(own);
    }
    return sent->result;
}

// Returns 0 when the window has been destroyed or belongs to another thread by the time the call
// runs.
LRESULT message_deliver(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto window = window_find(handle);
    if (!window || window->thread_id != GetCurrentThreadId()) return 0;
    return window->proc(handle, message, wparam, lparam);
}

// Only WM_USER and above, WM_NULL, WM_CLOSE, WM_COMMAND and WM_SYSCOMMAND are let through between
// processes.
bool message_may_cross_processes(UINT message)
{
    return message >= WM_USER || message == WM_NULL || message == WM_CLOSE || message == WM_COMMAND ||
           message == WM_SYSCOMMAND;
}

// Returns true when the answer is left to a queued call (send, text), which answers on the
// connection later; otherwise the reply is sent here and false is returned. A missing or dying
// window gets the refused reply.
bool window_serve_request(HWND handle, const IpcRequest& request, int connection)
{
    IpcReply reply = ipc_reply_refused();
    auto window = window_find(handle);
    if (!window || window->destroying) {
        ipc_answer(connection, reply);
        return false;
    }
    DWORD owner = window->thread_id;
    switch (static_cast<IpcKind>(request.kind)) {
    case IpcKind::query:
        window_fill_reply(*window, reply);
        break;
    case IpcKind::post:
        if (message_may_cross_processes(request.message))
            reply.ok = message_post_to_thread(owner, message_make(handle, request.message, request.wparam,
                                                                  static_cast<LPARAM>(request.lparam)));
        break;
    case IpcKind::send: {
        if (!message_may_cross_processes(request.message)) break;
        UINT message = request.message;
        WPARAM wparam = request.wparam;
        auto lparam = static_cast<LPARAM>(request.lparam);
        if (message_queue_call(
                owner, [=] { return message_deliver(handle, message, wparam, lparam); }, connection))
            return true;
        break;
    }
    case IpcKind::show: {
        window_fill_reply(*window, reply);
        // The visibility is read before the queued ShowWindow runs, so the reply reports the state
        // before the show.
        reply.result = (reply.state & IPC_STATE_VISIBLE) ? 1 : 0;
        int command = request.show_command;
        reply.ok = message_queue_call(
            owner, [=] { return ShowWindow(handle, command); }, -1);
        break;
    }
    case IpcKind::activate:
        reply.ok = message_queue_call(
            owner, [=] { return SetForegroundWindow(handle); }, -1);
        break;
    case IpcKind::text: {
        auto control_id = static_cast<int>(request.wparam);
        if (message_queue_call(
                owner, [=] { return window_answer_text(handle, control_id, connection); }, -1))
            return true;
        break;
    }
    }
    ipc_answer(connection, reply);
    return false;
}

// ---- The message queue ----------------------------------------------------------------------

BOOL PeekMessageA(MSG* message, HWND filter, UINT first, UINT last, UINT remove)
{
    if (!message) return FALSE;
    if (!valid_filter(filter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ThreadQueue& queue = current_queue();
    gather(queue);
    return take_message(queue, message, filter, first, last, remove & PM_REMOVE) ? TRUE : FALSE;
}

// Returns -1 for a null message or a foreign window filter, 0 for WM_QUIT, otherwise 1 after
// blocking in slices until a match arrives.
BOOL GetMessageA(MSG* message, HWND filter, UINT first, UINT last)
{
    if (!message || !valid_filter(filter)) {
        SetLastError(message ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    ThreadQueue& queue = current_queue();
    for (;;) {
        gather(queue);
        if (take_message(queue, message, filter, first, last, true))
            return message->message == WM_QUIT ? 0 : 1;
        wait_for_activity(queue);
    }
}

// Returns as soon as anything is pending, including messages already queued before the call.
BOOL WaitMessage()
{
    ThreadQueue& queue = current_queue();
    for (;;) {
        gather(queue);
        if (has_message(queue)) return TRUE;
        wait_for_activity(queue);
    }
}

// Only Enter, Backspace, Tab and Esc produce a WM_CHAR, posted with the key's lParam; typed
// characters come from SDL's text input instead. Any key message returns TRUE, even without a
// character.
BOOL TranslateMessage(const MSG* message)
{
    if (!message) return FALSE;
    switch (message->message) {
    case WM_KEYDOWN: {
        BYTE character = 0;
        switch (message->wParam) {
        case VK_RETURN:
            character = '\r';
            break;
        case VK_BACK:
            character = '\b';
            break;
        case VK_TAB:
            character = '\t';
            break;
        case VK_ESCAPE:
            character = 0x1B;
            break;
        }
        if (character) PostMessageA(message->hwnd, WM_CHAR, character, message->lParam);
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

// A WM_TIMER whose lParam is set calls that TIMERPROC directly with the current time. A thread
// message (null hwnd) is not delivered.
LRESULT DispatchMessageA(const MSG* message)
{
    if (message && message->message == WM_TIMER && message->lParam) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, timeGetTime());
        return 0;
    }
    if (!message || !message->hwnd) return 0;
    return message_deliver(message->hwnd, message->message, message->wParam, message->lParam);
}

// A null handle appends to the caller's own queue without a wake-up. A handle neither found
// locally nor local-looking is posted to another process if the message may cross.
BOOL PostMessageA(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!handle) {
        ThreadQueue& queue = current_queue();
        std::lock_guard lock(queue.lock);
        queue.posted.push_back(message_make(nullptr, message, wparam, lparam));
        return TRUE;
    }
    if (auto window = window_find(handle)) {
        if (message_post_to_thread(window->thread_id, message_make(handle, message, wparam, lparam)))
            return TRUE;
    } else if (!window_is_local_handle(handle)) {
        if (!message_may_cross_processes(message)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        auto reply = ipc_request(handle, IpcKind::post, message, wparam, lparam);
        if (reply && reply->ok) return TRUE;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

// A window of the calling thread gets a direct call; another thread's window waits in
// message_call_on_thread. For another process, ipc_send waits on this thread's wake_fd and the
// callback runs calls sent here meanwhile, so two processes sending to each other go on.
LRESULT SendMessageA(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (auto window = window_find(handle)) {
        if (window->thread_id == GetCurrentThreadId()) return window->proc(handle, message, wparam, lparam);
        return message_call_on_thread(window->thread_id,
                                      [=] { return message_deliver(handle, message, wparam, lparam); });
    }
    if (handle && !window_is_local_handle(handle)) {
        if (!message_may_cross_processes(message)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        ThreadQueue& own = current_queue();
        auto result = ipc_send(handle, message, wparam, lparam, own.wake_fd, [&own] {
            drain_wake(own);
            deliver_sent(own);
        });
        if (result) return *result;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

// Sets the flag without a wake-up, since only the calling thread reads its own queue. A second
// call overwrites the exit code.
void PostQuitMessage(int exit_code)
{
    ThreadQueue& queue = current_queue();
    std::lock_guard lock(queue.lock);
    queue.quit = true;
    queue.quit_code = exit_code;
}
