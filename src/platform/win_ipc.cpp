/*
 * Publishes each window of this process as a Unix socket in the runtime folder, and lets other
 * processes of the same user find, list and query windows through those sockets. A single
 * background thread in TransportServer polls every listening socket plus connections whose
 * fixed-size IpcRequest is still arriving, then passes each complete request to
 * window_serve_request on a blocking socket. The window layer replies through the ipc_answer
 * functions, which close the connection. Callers reach a window with ipc_connect, which takes the
 * socket path from a cache or a folder scan and drops stale entries when connecting fails.
 * Requests and replies are fixed structures checked by their magic field.
 */
#include "platform/impl/win_ipc.h"

#include "platform/impl/mbcs.h"
#include "platform/impl/runtime_dir.h"
#include "platform/impl/window_internal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uint32_t k_magic = 0x4B57494E; // "KWIN"
// Send and receive limit for client sockets and for served connections once their request is
// complete.
constexpr int k_io_timeout_ms = 5000;
// A caller sends its request as soon as it is connected; one that has not within this time is
// dropped, and no more than so many wait at once (the oldest goes first).
constexpr std::chrono::milliseconds k_request_wait{2000};
constexpr std::size_t k_max_incoming = 64;
// Only folder entries starting with this are treated as window sockets by the scan.
constexpr char k_window_prefix[] = "kro.window.";

std::string handle_text(HWND window)
{
    // Zero-padded to 16 hex digits, e.g. 0x1a2b gives 0000000000001a2b; the scan accepts only
    // names ending in exactly 16 digits, so both sides must agree.
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIxPTR, reinterpret_cast<std::uintptr_t>(window));
    return text;
}

// The socket of a window of the class: the class part is escaped by runtime_object_path, and the
// handle is joined with '.', which escaping never produces, so no class can pose as another.
std::string socket_path(std::string_view class_name, HWND window)
{
    // An empty base means no runtime path is available, and publishing then fails.
    std::string base = runtime_object_path("window", mbcs_fold_case(class_name));
    if (base.empty()) return {};
    return base + '.' + handle_text(window);
}

// The address of a socket file. A path too long for sun_path (a runtime folder deep in a build
// tree) is reached through an open descriptor of its folder, kept open while the address lives.
class SocketAddress {
public:
    // A short path is copied as is. A long one needs a slash and an openable folder, otherwise
    // m_ok stays false, as it does for an empty path.
    explicit SocketAddress(const std::string& path)
    {
        m_address.sun_family = AF_UNIX;
        if (path.empty()) return;
        // Strictly less, so the terminating NUL still fits.
        if (path.size() < sizeof m_address.sun_path) {
            m_ok = copy_in(path);
            return;
        }
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) return;
        m_folder = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0) return;
        // The substring keeps its leading slash: folder descriptor 7 and name /kro.window.x give
        // /proc/self/fd/7/kro.window.x.
        m_ok = copy_in("/proc/self/fd/" + std::to_string(m_folder) + path.substr(slash));
    }
    ~SocketAddress()
    {
        if (m_folder >= 0) ::close(m_folder);
    }
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool ok() const { return m_ok; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t size() const { return sizeof m_address; }

private:
    bool copy_in(const std::string& text)
    {
        // Sets ENAMETOOLONG so a caller such as publish sees a meaningful errno when it returns
        // false.
        if (text.size() >= sizeof m_address.sun_path) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(m_address.sun_path, text.c_str(), text.size() + 1);
        return true;
    }

    sockaddr_un m_address{};
    int m_folder = -1;
    bool m_ok = false;
};

void set_timeouts(int fd, int milliseconds)
{
    // Splits milliseconds into seconds and microseconds: 2500 gives 2 s and 500000 µs.
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool send_all(int fd, const void* data, std::size_t size)
{
    auto bytes = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer fail with EPIPE instead of raising SIGPIPE in this
        // process.
        ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        // Zero bytes sent counts as failure, so the loop cannot spin; a timeout also ends it here.
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receive_all(int fd, void* data, std::size_t size)
{
    auto bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the peer closed before the whole structure arrived.
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool peer_is_same_user(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // Only peers running as this process's user pass; a failing getsockopt counts as a stranger.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

// Accepts requests for every published window of the process on one thread, started with the
// first window and stopped (sockets removed) when the process ends.
class TransportServer {
public:
    // The thread is stopped and joined before the listeners are closed, so it never polls a closed
    // descriptor.
    ~TransportServer()
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        wake();
        if (m_thread.joinable()) m_thread.join();
        for (auto& [window, listener] : m_listeners) {
            close(listener.fd);
            unlink(listener.path.c_str());
        }
        for (int fd : m_closing)
            close(fd);
        for (const Incoming& incoming : m_incoming)
            close(incoming.fd);
        if (m_control >= 0) close(m_control);
    }

    bool publish(HWND window, std::string path)
    {
        // Bound and listening under a name no caller looks for, then renamed into place: a
        // caller that found the socket before it listened would take it for a dead one.
        std::string unready = path + ".new";
        SocketAddress address(unready);
        if (!address.ok()) return false;
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        // Removes a leftover .new file, which would otherwise make bind fail.
        unlink(unready.c_str());
        // Mode 0600 keeps other users from connecting, on top of the peer credential check in
        // accept_from.
        if (bind(fd, address.get(), address.size()) != 0 || chmod(unready.c_str(), 0600) != 0 ||
            listen(fd, 16) != 0 || rename(unready.c_str(), path.c_str()) != 0) {
            // errno is saved because close and unlink may overwrite it before the caller reads it.
            int error = errno;
            close(fd);
            unlink(unready.c_str());
            errno = error;
            return false;
        }
        std::lock_guard lock(m_lock);
        // The thread starts with the first window that gets published; if it cannot start, the
        // renamed socket file is removed again.
        if (!start_locked()) {
            close(fd);
            unlink(path.c_str());
            return false;
        }
        m_listeners[window] = {fd, std::move(path)};
        // Makes the thread rebuild its poll set so it starts watching the new listener.
        wake();
        return true;
    }

    void unpublish(HWND window)
    {
        std::lock_guard lock(m_lock);
        auto found = m_listeners.find(window);
        if (found == m_listeners.end()) return;
        unlink(found->second.path.c_str());
        // The thread may be polling the socket: it closes it itself once it has let go.
        m_closing.push_back(found->second.fd);
        m_listeners.erase(found);
        wake();
    }

private:
    struct Listener {
        int fd;
        std::string path;
    };

    // Must be called with m_lock held.
    bool start_locked()
    {
        if (m_thread.joinable()) return true;
        m_control = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_control < 0) return false;
        // The thread uses this object until the destructor joins it.
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void wake()
    {
        std::uint64_t one = 1;
        // Any nonzero counter wakes poll, so a failed write, with a wake already pending, changes
        // nothing.
        if (m_control >= 0) (void)!write(m_control, &one, sizeof one);
    }

    // Each round rebuilds the poll set under the lock: slot 0 is the eventfd, then one slot per
    // listener with windows kept parallel, then m_incoming in order. m_incoming belongs to this
    // thread alone, so it is read outside the lock.
    void run()
    {
        std::vector<pollfd> fds;
        std::vector<HWND> windows;
        for (;;) {
            {
                std::lock_guard lock(m_lock);
                if (m_stopping) return;
                for (int fd : m_closing)
                    close(fd);
                m_closing.clear();
                fds.assign(1, pollfd{m_control, POLLIN, 0});
                windows.assign(1, nullptr);
                for (auto& [window, listener] : m_listeners) {
                    fds.push_back({listener.fd, POLLIN, 0});
                    windows.push_back(window);
                }
            }
            // Slots from here on map to m_incoming at index minus listeners. Walking them
            // backwards keeps the lower indexes valid when read_incoming erases an entry.
            const std::size_t listeners = fds.size();
            for (const Incoming& incoming : m_incoming)
                fds.push_back({incoming.fd, POLLIN, 0});
            // A failing poll, such as one cut short by a signal, just starts the round again.
            if (poll(fds.data(), fds.size(), until_first_deadline()) < 0) continue;
            // Reading clears the eventfd counter so the next poll does not return at once.
            if (fds[0].revents) {
                std::uint64_t count;
                (void)!read(m_control, &count, sizeof count);
            }
            // Connections first: their slots follow the listeners, and accepting adds to them.
            for (std::size_t i = fds.size(); i-- > listeners;)
                if (fds[i].revents) read_incoming(i - listeners);
            // Late connections are dropped only after reads, so a request that has just completed
            // is still served.
            drop_late();
            // Starts at 1 to skip the eventfd; accepting comes last because it appends to
            // m_incoming.
            for (std::size_t i = 1; i < listeners; ++i)
                if (fds[i].revents & POLLIN) accept_from(fds[i].fd, windows[i]);
        }
    }

    // A connection whose request has not fully arrived yet; the thread waits for it alongside
    // every other, so one that stays silent holds up nobody.
    struct Incoming {
        int fd;
        HWND window;
        // Set to accept time plus k_request_wait.
        std::chrono::steady_clock::time_point deadline;
        IpcRequest request;
        // Bytes of request already read; the next recv continues at this offset.
        std::size_t received;
    };

    // Returns -1, so poll waits forever, when nothing is pending. Otherwise it returns the
    // milliseconds to the earliest deadline, rounded up and floored at 0: 1.2 ms left gives 2, a
    // passed deadline gives 0, so drop_late runs at once.
    int until_first_deadline() const
    {
        if (m_incoming.empty()) return -1;
        auto first = m_incoming.front().deadline;
        for (const Incoming& incoming : m_incoming)
            first = std::min(first, incoming.deadline);
        auto left = std::chrono::ceil<std::chrono::milliseconds>(first - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }

    void accept_from(int listener, HWND window)
    {
        for (;;) {
            // Accepts until the non-blocking listener has no more queued connections.
            int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection < 0) return;
            if (!peer_is_same_user(connection)) {
                close(connection);
                continue;
            }
            // Entries are appended in arrival order, so index 0 is the oldest one.
            if (m_incoming.size() == k_max_incoming) drop_incoming(0);
            m_incoming.push_back(
                {connection, window, std::chrono::steady_clock::now() + k_request_wait, IpcRequest{}, 0});
        }
    }

    // One recv per readiness, appending at the offset received. EAGAIN or EINTR leaves the entry
    // waiting; a closed peer or any other error drops it.
    void read_incoming(std::size_t index)
    {
        Incoming& incoming = m_incoming[index];
        auto bytes = reinterpret_cast<char*>(&incoming.request);
        ssize_t got =
            recv(incoming.fd, bytes + incoming.received, sizeof incoming.request - incoming.received, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (got <= 0) {
            drop_incoming(index);
            return;
        }
        incoming.received += static_cast<std::size_t>(got);
        if (incoming.received < sizeof incoming.request) return;
        // Copied before the erase, which invalidates the reference.
        Incoming complete = incoming;
        m_incoming.erase(m_incoming.begin() + static_cast<std::ptrdiff_t>(index));
        serve(complete);
    }

    // If window_serve_request accepts the request, it keeps the descriptor and answers later; a
    // bad magic or a refusal closes it here.
    static void serve(const Incoming& incoming)
    {
        // The answer goes out as it always did: blocking, within the I/O time limit.
        fcntl(incoming.fd, F_SETFL, fcntl(incoming.fd, F_GETFL) & ~O_NONBLOCK);
        set_timeouts(incoming.fd, k_io_timeout_ms);
        bool taken = incoming.request.magic == k_magic &&
                     window_serve_request(incoming.window, incoming.request, incoming.fd);
        if (!taken) close(incoming.fd);
    }

    // Erasing shifts every later entry down by one.
    void drop_incoming(std::size_t index)
    {
        close(m_incoming[index].fd);
        m_incoming.erase(m_incoming.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void drop_late()
    {
        auto now = std::chrono::steady_clock::now();
        // Walks backwards so an erase does not skip the next entry.
        for (std::size_t i = m_incoming.size(); i-- > 0;)
            if (m_incoming[i].deadline <= now) drop_incoming(i);
    }

    std::mutex m_lock;
    std::map<HWND, Listener> m_listeners;
    std::vector<int> m_closing;
    std::vector<Incoming> m_incoming; // the transport thread's own
    int m_control = -1;
    bool m_stopping = false;
    std::thread m_thread;
};

// Constructed on first use, so it is destroyed before the window layer's tables it calls into.
TransportServer& transport_server()
{
    static TransportServer server;
    return server;
}

// Where other processes' windows were last seen, so a handle finds its socket again.
std::mutex g_known_lock;
std::map<HWND, std::string> g_known_sockets;

void remember_socket(HWND window, std::string path)
{
    std::lock_guard lock(g_known_lock);
    g_known_sockets[window] = std::move(path);
}

void forget_socket(HWND window)
{
    std::lock_guard lock(g_known_lock);
    g_known_sockets.erase(window);
}

// Calls visit(file name, handle) for every window socket in the runtime folder.
template <class Visit> void scan_window_sockets(const std::string& folder, Visit visit)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(k_window_prefix)) continue;
        // The prefix contains a dot, so a dot is always found and hex is the text after the last
        // one.
        std::size_t dot = name.rfind('.');
        std::string_view hex = name.substr(dot + 1);
        if (hex.size() != 16) continue;
        std::uintptr_t value = 0;
        // A handle of zero is skipped.
        if (std::sscanf(std::string(hex).c_str(), "%" SCNxPTR, &value) != 1 || value == 0) continue;
        visit(name, reinterpret_cast<HWND>(value));
    }
    closedir(dir);
}

// The cache is tried first. On a scan, if several names end in the same handle, the last one read
// wins.
std::string find_socket(HWND window)
{
    {
        std::lock_guard lock(g_known_lock);
        auto found = g_known_sockets.find(window);
        if (found != g_known_sockets.end()) return found->second;
    }
    std::string folder = runtime_dir();
    if (folder.empty()) return {};
    std::string path;
    scan_window_sockets(folder, [&](std::string_view name, HWND handle) {
        if (handle == window) path = folder + '/' + std::string(name);
    });
    if (!path.empty()) remember_socket(window, path);
    return path;
}

} // namespace

// Returns a blocking socket with the I/O timeouts set, or -1. ECONNREFUSED means nothing listens
// on the file, so the file is removed. Any failure drops the cache entry, so the next call scans
// again.
int ipc_connect(HWND window)
{
    std::string path = find_socket(window);
    SocketAddress address(path);
    if (!address.ok()) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    set_timeouts(fd, k_io_timeout_ms);
    if (connect(fd, address.get(), address.size()) == 0) return fd;
    if (errno == ECONNREFUSED) unlink(path.c_str());
    close(fd);
    forget_socket(window);
    return -1;
}

namespace {

IpcRequest make_request(HWND window, IpcKind kind, UINT message, WPARAM wparam, LPARAM lparam,
                        int show_command)
{
    // Zero-initialised so the unused fields go out as defined bytes.
    IpcRequest request{};
    request.magic = k_magic;
    request.kind = static_cast<std::uint32_t>(kind);
    request.window = reinterpret_cast<std::uintptr_t>(window);
    request.message = message;
    request.show_command = show_command;
    request.wparam = wparam;
    request.lparam = lparam;
    return request;
}

bool read_reply(int fd, IpcReply& reply)
{
    if (!receive_all(fd, &reply, sizeof reply) || reply.magic != k_magic) return false;
    // Forces a terminator so callers can treat these fixed fields as C strings whatever the sender
    // put there.
    reply.class_name[sizeof reply.class_name - 1] = '\0';
    reply.title[sizeof reply.title - 1] = '\0';
    return true;
}

} // namespace

IpcReply ipc_reply_refused()
{
    // Only magic is set, so ok and result read as zero.
    IpcReply reply{};
    reply.magic = k_magic;
    return reply;
}

bool ipc_publish(HWND window, std::string_view class_name)
{
    std::string path = socket_path(class_name, window);
    if (path.empty()) return false;
    return transport_server().publish(window, std::move(path));
}

void ipc_unpublish(HWND window)
{
    transport_server().unpublish(window);
}

bool ipc_answer(int connection, const IpcReply& reply)
{
    return send_all(connection, &reply, sizeof reply);
}

// The reply ends the exchange: the connection is closed whether or not sending succeeded.
void ipc_answer_send(int connection, LRESULT result)
{
    IpcReply reply = ipc_reply_refused();
    reply.ok = 1;
    reply.result = result;
    ipc_answer(connection, reply);
    close(connection);
}

void ipc_answer_text(int connection, std::string_view text)
{
    // The text is cut to IPC_TEXT_MAX. The reply's result carries its length, and the raw bytes
    // follow without a terminator.
    text = text.substr(0, IPC_TEXT_MAX);
    IpcReply reply = ipc_reply_refused();
    reply.ok = 1;
    reply.result = static_cast<std::int64_t>(text.size());
    if (ipc_answer(connection, reply)) send_all(connection, text.data(), text.size());
    close(connection);
}

std::vector<HWND> ipc_list_windows(const char* class_name)
{
    std::string folder = runtime_dir();
    if (folder.empty()) return {};
    std::string prefix = k_window_prefix;
    if (class_name) {
        std::string base = runtime_object_path("window", mbcs_fold_case(class_name));
        if (base.empty()) return {};
        // Strips the folder and its slash, then adds '.'. With a class given, a name must be this
        // prefix plus exactly 16 digits, so a class whose escaped name merely begins with
        // another's does not match.
        prefix = base.substr(folder.size() + 1) + '.';
    }
    std::vector<HWND> windows;
    scan_window_sockets(folder, [&](std::string_view name, HWND window) {
        if (!name.starts_with(prefix) || (class_name && name.size() != prefix.size() + 16)) return;
        // Windows of this process are left out of the list.
        if (window_handle_process(window) == static_cast<DWORD>(getpid())) return;
        // Each listed window's path is cached so a later ipc_connect skips the scan.
        remember_socket(window, folder + '/' + std::string(name));
        windows.push_back(window);
    });
    // Handles grow with the process number and the window's serial: newest first.
    std::sort(windows.begin(), windows.end(), std::greater<>());
    return windows;
}

std::optional<IpcReply> ipc_request(HWND window, IpcKind kind, UINT message, WPARAM wparam, LPARAM lparam,
                                    int show_command)
{
    // One connection per request, closed whether or not an answer came.
    int fd = ipc_connect(window);
    if (fd < 0) return std::nullopt;
    IpcRequest request = make_request(window, kind, message, wparam, lparam, show_command);
    IpcReply reply;
    bool answered = send_all(fd, &request, sizeof request) && read_reply(fd, reply);
    close(fd);
    if (!answered) return std::nullopt;
    return reply;
}

std::optional<std::string> ipc_request_text(HWND window, int control_id)
{
    int fd = ipc_connect(window);
    if (fd < 0) return std::nullopt;
    IpcRequest request = make_request(window, IpcKind::text, 0, static_cast<WPARAM>(control_id), 0, 0);
    IpcReply reply;
    std::optional<std::string> text;
    // The announced length is checked against 0 and IPC_TEXT_MAX before any buffer is allocated.
    if (send_all(fd, &request, sizeof request) && read_reply(fd, reply) && reply.ok && reply.result >= 0 &&
        static_cast<std::uint64_t>(reply.result) <= IPC_TEXT_MAX) {
        std::string received(static_cast<std::size_t>(reply.result), '\0');
        if (receive_all(fd, received.data(), received.size())) text = std::move(received);
    }
    close(fd);
    return text;
}

std::optional<LRESULT> ipc_send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int wake_fd,
                                const std::function<void()>& on_wake)
{
    // Blocks until the remote window's thread answers, calling on_wake whenever wake_fd becomes
    // readable.
    int fd = ipc_connect(window);
    if (fd < 0) return std::nullopt;
    IpcRequest request = make_request(window, IpcKind::send, message, wparam, lparam, 0);
    if (!send_all(fd, &request, sizeof request)) {
        close(fd);
        return std::nullopt;
    }
    // The receiver answers when its thread gets to it: wait as long as it takes, serving our
    // own windows meanwhile so two programs sending to each other cannot lock up.
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents & POLLIN) on_wake();
        // Any event on the connection ends the wait: reply data, hang-up or error.
        if (fds[0].revents) break;
    }
    IpcReply reply;
    bool answered = read_reply(fd, reply);
    close(fd);
    // A missing, unreadable or refused reply yields 0 rather than nullopt; nullopt means the
    // request was never sent.
    return answered && reply.ok ? reply.result : 0;
}
