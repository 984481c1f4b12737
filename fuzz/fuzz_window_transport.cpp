// The receiving side of the window transport between processes: a top-level window of this
// process listens on its socket, and the bytes arrive there as another process of the user would
// send them, one request record per connection (the last one may be cut short), at most eight.
// The transport thread reads each and answers or hands it to the window's thread, which this
// target runs as the game's message loop runs it until the answer is back. Every connection gets
// a whole reply (a text request's with its text after it) or none and is closed; nothing waits
// for ever. A window closed by a request takes
// no further ones; the window is destroyed after the input.
#include "fuzz_common.h"
#include "platform/impl/win_ipc.h"
#include "platform/win_window.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* k_class = "kro_fuzz_receiver";
constexpr std::size_t k_request_limit = 8;
constexpr int k_wait_limit_ms = 5000;

LRESULT receiver_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(window, message, wparam, lparam);
}

const FuzzSetUp k_set_up{[] {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = receiver_proc;
    window_class.lpszClassName = k_class;
    if (!RegisterClassExA(&window_class)) std::abort();
}};

HWND create_receiver()
{
    HWND window = CreateWindowExA(0, k_class, "receiver", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!window) std::abort();
    return window;
}

void run_own_messages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message != WM_QUIT) DispatchMessageA(&message);
}

// What follows the reply record: the text a text request was answered with.
std::size_t text_after(const std::vector<char>& received, bool text_request)
{
    IpcReply reply;
    std::memcpy(&reply, received.data(), sizeof reply);
    if (!text_request || !reply.ok) return 0;
    if (reply.result < 0 || static_cast<std::uint64_t>(reply.result) > IPC_TEXT_MAX) std::abort();
    return static_cast<std::size_t>(reply.result);
}

// Serves the window's thread until the connection ends; the reply is whole or absent.
void await_reply(int fd, bool text_request)
{
    std::vector<char> received;
    char piece[sizeof(IpcReply)];
    for (int waited = 0; waited < k_wait_limit_ms; ++waited) {
        run_own_messages();
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 1) <= 0) continue;
        const ssize_t got = recv(fd, piece, sizeof piece, 0);
        if (got > 0) {
            received.insert(received.end(), piece, piece + got);
            continue;
        }
        if (received.empty()) return;
        if (received.size() < sizeof(IpcReply) ||
            received.size() != sizeof(IpcReply) + text_after(received, text_request))
            std::abort();
        return;
    }
    std::fprintf(stderr, "fuzz target: a request was never answered\n");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HWND window = create_receiver();
    for (std::size_t at = 0, count = 0; at < size && count < k_request_limit;
         at += sizeof(IpcRequest), ++count) {
        const int fd = ipc_connect(window);
        if (fd < 0 && count == 0) {
            std::fprintf(stderr, "fuzz target: the receiver cannot be reached\n");
            std::abort();
        }
        if (fd < 0) break; // closed by an earlier request
        const std::size_t length = std::min(sizeof(IpcRequest), size - at);
        if (send(fd, data + at, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) std::abort();
        shutdown(fd, SHUT_WR);
        IpcRequest request{};
        std::memcpy(&request, data + at, length);
        await_reply(fd, length >= 8 && request.kind == static_cast<std::uint32_t>(IpcKind::text));
        close(fd);
    }
    if (IsWindow(window)) DestroyWindow(window);
    run_own_messages();
    return 0;
}
